#include "scenes/templates/GameHud.h"

#include <string>

#include "core/SharedAssets.h"
#include "engine/render/BurstEffect.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/AccuracyText.h"
#include "gameplay/HitErrorBar.h"
#include "gameplay/MultiplierText.h"
#include "gameplay/PrecisionCommentText.h"
#include "gameplay/PrecisionCountText.h"
#include "gameplay/ProgressBar.h"
#include "gameplay/ScoreText.h"
#include "gameplay/StatsBar.h"
#include "gameplay/StreakText.h"
#include "gameplay/TrackAnnounceText.h"
#include "gameplay/VictoryPanel.h"
#include "ui/AdaptTransform.h"
#include "ui/AspectImageSize.h"
#include "ui/Localization.h"
#include "ui/PausePanel.h"

namespace scenes {

namespace {

using Quillon::SO::FloatReference;
using Quillon::SO::IntReference;
using Quillon::SO::SharedAssets;

constexpr int HUD_SORTING_ORDER = 0;
constexpr int PAUSE_SORTING_ORDER = 10;
// World units per interface unit on the reference canvas: the camera shows 10 units over 1080.
constexpr float WORLD_PER_UI = 10.0f / 1080.0f;

FloatReference SharedFloat(const char* name) {
    return FloatReference(SharedAssets::Float(name));
}
IntReference SharedInt(const char* name) {
    return IntReference(SharedAssets::Int(name));
}

engine::GameObject* CanvasObject(const char* name, int sortingOrder) {
    engine::GameObject* obj = engine::GameObject::Create(name);
    auto& rect = obj->ReplaceTransform<engine::RectTransform>();
    rect.sizeDelta = {1920, 1080};
    obj->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return obj;
}

// The element's authored corrections for other screen shapes: a move on screens that are not wide and
// a size on 4:3 ones (other shapes keep the size).
void AdaptToScreenShape(engine::GameObject* obj, const HudElement& e, float unitsPerOffset = 1) {
    if (e.extra.contains("ratio43Offset")) {
        const engine::Vector2 offset = e.VectorOf("ratio43Offset", {});
        obj->AddComponent<AdaptTransform>()->ratio43Offset = {offset.x * unitsPerOffset,
                                                              offset.y * unitsPerOffset, 0};
    }
    if (e.extra.contains("size43")) {
        auto* size = obj->AddComponent<AspectImageSize>();
        size->size43 = e.VectorOf("size43", e.size);
        size->sizeForIphoneNotch = e.size;
    }
}

engine::Image* Picture(engine::GameObject* obj, engine::Color color, bool raycast = false) {
    auto* image = obj->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    return image;
}

engine::Image* Block(const char* name, engine::GameObject* parent, const HudElement& e) {
    engine::GameObject* obj = GameHud::UiObject(name, parent, e.pos, e.size);
    AdaptToScreenShape(obj, e);
    return Picture(obj, e.color);
}

engine::Image* Bar(const char* name, engine::GameObject* parent, const HudElement& e) {
    engine::GameObject* obj = GameHud::UiObject(name, parent, e.pos, e.size);
    AdaptToScreenShape(obj, e);
    engine::Image* image = Picture(obj, e.color);
    image->type = engine::ImageType::Filled;
    return image;
}

// The hit-error bar: the three windows as bands (fair widest, at the back), a centre line, and a pool of
// ticks, all from the element's size and colours.
Vellum::Music::HitErrorBar* BuildHitErrorBar(engine::GameObject* canvas, const HudElement& e,
                                             const GameLayout& layout, const GameRuleSetting& rules) {
    engine::GameObject* root = GameHud::UiObject("HitErrorBar", canvas, e.pos, e.size);
    auto* bar = root->AddComponent<Vellum::Music::HitErrorBar>();
    bar->widthUnits = e.size.x;
    bar->tickSeconds = e.Number("tickSeconds", 3);
    bar->perfectLimit = rules.perfectLimit;
    bar->goodLimit = rules.goodLimit;
    bar->fairWindow = layout.fairWindow;
    bar->fallScale = layout.FallSpeed(1.0f);
    bar->perfectColor = e.ColorOf("perfect", bar->perfectColor);
    bar->goodColor = e.ColorOf("good", bar->goodColor);
    bar->fairColor = e.ColorOf("fair", bar->fairColor);
    const float bandHeight = e.Number("bandHeight", 10);
    const float bandAlpha = e.Number("bandAlpha", 0.35f);
    auto band = [&](const char* name, engine::Color color) {
        return Picture(GameHud::UiObject(name, root, {0, 0}, {e.size.x, bandHeight}),
                       color.WithAlpha(bandAlpha));
    };
    bar->fairBand = band("FairWindow", bar->fairColor);
    bar->goodBand = band("GoodWindow", bar->goodColor);
    bar->perfectBand = band("PerfectWindow", bar->perfectColor);
    Picture(GameHud::UiObject("Centre", root, {0, 0}, {3, e.size.y}), e.ColorOf("centre", {1, 1, 1, 0.9f}));
    const int ticks = static_cast<int>(e.Number("ticks", 32));
    const engine::Vector2 tickSize = e.VectorOf("tickSize", {3, e.size.y * 0.8f});
    for (int i = 0; i < ticks; ++i)
        bar->ticks.emplace_back(
            Picture(GameHud::UiObject("Tick", root, {0, 0}, tickSize), engine::Color::Clear()));
    return bar;
}

engine::Button* ButtonWithLabel(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                const HudElement& style, const std::string& label) {
    engine::GameObject* obj = GameHud::UiObject(name, parent, pos, style.size);
    engine::Image* face = Picture(obj, style.color, true);
    auto* button = obj->AddComponent<engine::Button>();
    button->targetGraphic = face;
    button->highlightedColor = {1.35f, 1.25f, 1.25f, 1};
    button->pressedColor = {0.7f, 0.7f, 0.7f, 1};
    // A thin accent on the left edge.
    Picture(GameHud::UiObject("Accent", obj, {-style.size.x / 2 + 5, 0}, {10, style.size.y}),
            style.ColorOf("accent", engine::Color::White()));
    HudElement text = style;
    text.pos = {0, 0};
    text.color = engine::Color::White();
    GameHud::Label("Label", obj, text, label);
    return button;
}

// The card shown as the play starts.
TrackAnnounceText* BuildAnnounce(const HudLayout& hud, engine::GameObject* canvas) {
    const HudElement& card = hud.Element("announce");
    engine::GameObject* obj = GameHud::UiObject("TrackAnnounceText", canvas, card.pos, card.size);
    AdaptToScreenShape(obj, card);
    Picture(obj, card.color);
    obj->AddComponent<engine::CanvasGroup>();
    Picture(GameHud::UiObject("Edge", obj, {0, -card.size.y / 2 + 3}, {card.size.x, 6}),
            hud.Element("announceBestLabel").color);
    auto* announce = obj->AddComponent<TrackAnnounceText>();
    const HudElement& art = hud.Element("announceArtwork");
    announce->artwork = Block("Artwork", obj, art);
    announce->worldBadge = Block("WorldBadge", obj, hud.Element("announceBadge"));
    announce->trackText = GameHud::Label("Track", obj, hud.Element("announceTrack"), "");
    announce->artistText = GameHud::Label("Artist", obj, hud.Element("announceArtist"), "");
    GameHud::Label("BestLabel", obj, hud.Element("announceBestLabel"), "BEST");
    announce->highestScoreText = GameHud::Label("HighestScore", obj, hud.Element("announceScore"), "");
    announce->accuracyText = GameHud::Label("Accuracy", obj, hud.Element("announceAccuracy"), "");
    announce->maxStreakText = GameHud::Label("MaxStreak", obj, hud.Element("announceStreak"), "");
    for (engine::Text* t :
         {announce->trackText.Get(), announce->artistText.Get(), announce->highestScoreText.Get()})
        t->alignment = engine::TextAlignment::Left;
    return announce;
}

VictoryPanel* BuildVictory(const HudLayout& hud, engine::GameObject* canvas) {
    const HudElement& panel = hud.Element("victory");
    engine::GameObject* obj = GameHud::UiObject("VictoryPanel", canvas, panel.pos, panel.size);
    Picture(obj, panel.color);
    obj->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    Block("Stripe", obj, hud.Element("victoryStripe"));
    auto* victory = obj->AddComponent<VictoryPanel>();
    victory->victoryPanelFinishEvent = SharedAssets::Event("victoryPanelFinishEvent");
    victory->icon = Block("Icon", obj, hud.Element("victoryIcon"));
    victory->text = GameHud::Label("Text", obj, hud.Element("victoryText"), "");
    victory->detail = GameHud::Label("Detail", obj, hud.Element("victoryDetail"), "");
    return victory;
}

engine::GameObject* BuildPausePanel(const HudLayout& hud, engine::GameObject* canvas, PausePanel* controls) {
    const HudElement& dim = hud.Element("pausePanel");
    engine::GameObject* panel = GameHud::UiObject("PausePanel", canvas, dim.pos, dim.size);
    // The dim layer takes the pointer so nothing under the overlay is pressed.
    Picture(panel, dim.color, true);
    GameHud::Label("Title", panel, hud.Element("pauseTitle"), Localization::GetText(WordIDs::PAUSE));

    const HudElement& counts = hud.Element("pauseCounts");
    const float spacing = counts.Number("spacing", 220);
    struct Count {
        const char* name;
        const char* label;
        const char* color;
    } rows[] = {{"perfect", "PERFECT", "perfect"},
                {"good", "GOOD", "good"},
                {"fair", "FAIR", "fair"},
                {"missed", "MISSED", ""}};
    const HudElement& colors = hud.Element("commentColors");
    for (size_t i = 0; i < std::size(rows); ++i) {
        const float x = counts.pos.x + (static_cast<float>(i) - 1.5f) * spacing;
        HudElement value = counts;
        value.pos = {x, counts.pos.y};
        value.color = colors.ColorOf(rows[i].color, {0.85f, 0.5f, 0.5f, 1});
        engine::Text* number = GameHud::Label(rows[i].name, panel, value, "0");
        number->gameObject().AddComponent<PrecisionCountText>()->precision = SharedInt(rows[i].name);
        HudElement caption = value;
        caption.pos = {x, counts.pos.y - 52};
        caption.fontSize = counts.Number("labelFontSize", 22);
        caption.font = "DejaVuSans-Bold";
        caption.color = {0.75f, 0.72f, 0.8f, 1};
        GameHud::Label("Caption", panel, caption, rows[i].label);
    }

    const HudElement& buttons = hud.Element("pauseButtons");
    const float step = buttons.Number("spacing", 120);
    controls->resumeButton =
        ButtonWithLabel("Resume", panel, buttons.pos, buttons, Localization::GetText(WordIDs::RESUME));
    controls->restartButton = ButtonWithLabel("Restart", panel, {buttons.pos.x, buttons.pos.y - step},
                                              buttons, Localization::GetText(WordIDs::RESTART));
    controls->leaveButton = ButtonWithLabel("Leave", panel, {buttons.pos.x, buttons.pos.y - 2 * step},
                                            buttons, Localization::GetText(WordIDs::QUIT));
    panel->SetActive(false);
    return panel;
}

}  // namespace

engine::GameObject* GameHud::UiObject(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                      engine::Vector2 size) {
    engine::GameObject* obj = engine::GameObject::Create(name, parent);
    auto& rect = obj->ReplaceTransform<engine::RectTransform>();
    rect.anchoredPosition = pos;
    rect.sizeDelta = size;
    return obj;
}

engine::Text* GameHud::Label(const char* name, engine::GameObject* parent, const HudElement& element,
                             const std::string& text) {
    engine::GameObject* obj = UiObject(name, parent, element.pos, element.size);
    AdaptToScreenShape(obj, element);
    auto* label = obj->AddComponent<engine::Text>();
    label->text = text;
    label->font = element.font;
    label->fontSize = element.fontSize;
    label->color = element.color;
    label->raycastTarget = false;
    // Room for the longest number a counter shows, so updating it never grows the string.
    label->text.reserve(24);
    return label;
}

GameHud GameHud::Build(const HudLayout& hud, const GameLayout& layout, const GameRuleSetting& rules) {
    (void)layout;
    GameHud out;
    out.canvas = CanvasObject("Canvas", HUD_SORTING_ORDER);
    engine::GameObject* canvas = out.canvas;

    // Progress along the top of the playfield.
    Block("ProgressTrack", canvas, hud.Element("progressTrack"));
    const HudElement& marker = hud.Element("progressMarker");
    engine::GameObject* markerObject = UiObject("ProgressBar", canvas, marker.pos, marker.size);
    Picture(markerObject, marker.color);
    out.progress = markerObject->AddComponent<ProgressBar>();
    out.progress->trackProgress = SharedFloat("trackProgress");
    const engine::Vector2 range = hud.Element("progressRange").pos;
    out.progress->startX = range.x;
    out.progress->endX = range.y;

    // Right panel: score, accuracy, cover art.
    Label("ScoreLabel", canvas, hud.Element("scoreLabel"), "SCORE");
    engine::Text* scoreLabel = Label("ScoreText", canvas, hud.Element("score"), "0");
    out.score = scoreLabel->gameObject().AddComponent<ScoreText>();
    out.score->score = SharedFloat("score");
    Label("AccuracyLabel", canvas, hud.Element("accuracyLabel"), "ACCURACY");
    engine::Text* accuracyLabel = Label("AccuracyText", canvas, hud.Element("accuracy"), "");
    out.accuracy = accuracyLabel->gameObject().AddComponent<AccuracyText>();
    out.accuracy->perfect = SharedInt("perfect");
    out.accuracy->good = SharedInt("good");
    out.accuracy->fair = SharedInt("fair");
    out.accuracy->missed = SharedInt("missed");
    Block("ArtworkFrame", canvas, hud.Element("artworkFrame"));
    out.artwork = &Block("Artwork", canvas, hud.Element("artwork"))->gameObject();

    // Left panel: streak and multiplier.
    Label("StreakLabel", canvas, hud.Element("streakLabel"), "STREAK");
    out.streak =
        Label("StreakText", canvas, hud.Element("streak"), "")->gameObject().AddComponent<StreakText>();
    out.streak->streak = SharedInt("streak");
    engine::Text* multiplierLabel = Label("MultiplierText", canvas, hud.Element("multiplier"), "");
    out.multiplier = multiplierLabel->gameObject().AddComponent<MultiplierText>();
    out.multiplier->multiplier = SharedInt("multiplier");
    // The burst is drawn in the world, at the point beside the label.
    const engine::Vector2 burstAt = hud.Element("multiplierBurst").pos;
    engine::GameObject* burstObject = engine::GameObject::Create("MultiplierBurst");
    burstObject->transform().SetPosition({burstAt.x * WORLD_PER_UI, burstAt.y * WORLD_PER_UI, 0});
    AdaptToScreenShape(burstObject, hud.Element("multiplierBurst"), WORLD_PER_UI);
    auto* burst = burstObject->AddComponent<engine::BurstEffect>();
    engine::BurstPreset flare;
    flare.particleCount = 28;
    flare.lifetimeSeconds = 0.5f;
    flare.speed = 6;
    flare.sizeWorld = 0.16f;
    flare.color = hud.Element("multiplier").color;
    burst->presets = {flare};
    out.multiplier->burstEffect = burst;

    // The comment over the tap line.
    const HudElement& commentStyle = hud.Element("comment");
    out.comment = Label("PrecisionCommentText", canvas, commentStyle, "")
                      ->gameObject()
                      .AddComponent<PrecisionCommentText>();
    out.comment->gameRuleSetting = rules;
    out.comment->lastPrecision = SharedFloat("lastPrecision");
    const HudElement& colors = hud.Element("commentColors");
    out.comment->perfectColor = colors.ColorOf("perfect", engine::Color::Clear());
    out.comment->goodColor = colors.ColorOf("good", engine::Color::Clear());
    out.comment->fairColor = colors.ColorOf("fair", engine::Color::Clear());
    // "early" or "late" beside a good or fair comment.
    out.comment->timingText = Label("TimingSideText", canvas, hud.Element("commentTiming"), "");

    out.hitErrorBar = BuildHitErrorBar(canvas, hud.Element("hitErrorBar"), layout, rules);
    out.replayLabel = Label("ReplayLabel", canvas, hud.Element("replayLabel"), "");
    out.replayLabel->gameObject().SetActive(false);

    // Health and mana.
    Label("HealthLabel", canvas, hud.Element("healthLabel"), "HEALTH");
    Block("HealthFrame", canvas, hud.Element("healthFrame"));
    const HudElement& healthStyle = hud.Element("health");
    out.health = Bar("HealthBar", canvas, healthStyle)->gameObject().AddComponent<StatsBar>();
    out.health->statsReference = SharedInt("healthPoint");
    out.health->fillColor = healthStyle.color;
    out.health->lerpTimeScale = healthStyle.Number("lerpTimeScale", 0.5f);
    Label("ManaLabel", canvas, hud.Element("manaLabel"), "MANA");
    Block("ManaFrame", canvas, hud.Element("manaFrame"));
    const HudElement& manaStyle = hud.Element("mana");
    out.mana = Bar("ManaBar", canvas, manaStyle)->gameObject().AddComponent<StatsBar>();
    out.mana->statsReference = SharedInt("manaPoint");
    out.mana->fillColor = manaStyle.color;
    out.mana->lerpTimeScale = manaStyle.Number("lerpTimeScale", 0.5f);
    out.specialStatus = Label("SpecialStatus", canvas, hud.Element("specialStatus"), "");
    const HudElement& specialStyle = hud.Element("specialButton");
    out.specialButton = ButtonWithLabel("SpecialButton", canvas, specialStyle.pos, specialStyle, "\u00d78");
    out.depletedNotice = &Label("HealthDepleted", canvas, hud.Element("depleted"),
                                Localization::GetText(WordIDs::GAME_HEALTH_DEPLETED))
                              ->gameObject();
    out.depletedNotice->SetActive(false);
    out.practice = Label("PracticeStatus", canvas, hud.Element("practice"), "");
    out.practice->gameObject().SetActive(false);

    out.announce = BuildAnnounce(hud, canvas);
    out.victory = BuildVictory(hud, canvas);

    // The pause button, and the overlay on its own canvas above the counters.
    engine::GameObject* controlsObject = UiObject("PauseControls", canvas, {0, 0}, {0, 0});
    out.pauseControls = controlsObject->AddComponent<PausePanel>();
    const HudElement& pauseStyle = hud.Element("pauseButton");
    engine::GameObject* pauseObject = UiObject("PauseButton", canvas, pauseStyle.pos, pauseStyle.size);
    AdaptToScreenShape(pauseObject, pauseStyle);
    engine::Image* pauseFace = Picture(pauseObject, pauseStyle.color, true);
    auto* pauseButton = pauseObject->AddComponent<engine::Button>();
    pauseButton->targetGraphic = pauseFace;
    pauseButton->highlightedColor = {1.5f, 1.4f, 1.4f, 1};
    Label("Label", pauseObject, hud.Element("pauseButtonLabel"), "II");
    out.pauseControls->pauseButton = pauseButton;

    out.pauseCanvas = CanvasObject("PauseCanvas", PAUSE_SORTING_ORDER);
    out.pausePanel = BuildPausePanel(hud, out.pauseCanvas, out.pauseControls);
    out.countdown = Label("Countdown", out.pauseCanvas, hud.Element("countdown"), "");
    out.countdown->gameObject().SetActive(false);
    return out;
}

}  // namespace scenes
