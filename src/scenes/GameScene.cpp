// The "Game" scene: one play of one track. Builds the camera, the playfield, the conductor with its
// audio player, five lanes (activator, a touch collider on the lanes' own layer, hit area, highlight,
// flashes, burst), the recycler below the tap line, scoring, health and mana, the touch router, the
// input actions of the map "Player", the display beside the playfield, the pause controls, the entry
// gate, and the channel wiring. Authored numbers come from assets/game/playfield.json and rules.json;
// the look (colours of the world, where each counter sits) from assets/game/hud.json.
//
// Wiring that the gameplay leaves to the scene (see docs/gameplay.md):
// - Mana: every 10th hit of a streak charges it one step (ManaCharger on tileActivatedEvent).
// - Special mode is requested with Left Shift or Enter (action "Player/Special") or by shaking a device
//   that has an accelerometer (ShakeDetector); both raise tryActivateSpecialEvent.
// - healthDepletedEvent: the play goes on; HealthDepletedNotice logs it once and raises the shared flag
//   "healthDepleted" for the display.
// - forceQuitGameEvent (leave or restart): the gate closes over the playfield and the music stops while
//   the conductor waits 2.5 s for the scene change.
// - missedNoteEvent also clears the precision comment (PrecisionCommentText::NoComment).
// - The pause: Escape and the pause button toggle it; the overlay's buttons resume, restart or leave.
// - trackFinishedEvent submits the result; without a usable answer within a few seconds (no backend, an
//   error) the play ends all the same with the local result, marked as not submitted.
// - Health and mana are set to 100 and 0 here, where every play starts.
// - Each channel has one listener whose response lists its handlers in the order their effects must
//   follow one another (a channel calls its listeners newest first, so one list keeps the order plain).
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/AssetPaths.h"
#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/input/InputActionMap.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/BurstEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/AccuracyText.h"
#include "gameplay/Conductor.h"
#include "gameplay/EightfoldModeDisplay.h"
#include "gameplay/GameBackground.h"
#include "gameplay/HealthDepletedNotice.h"
#include "gameplay/HealthManager.h"
#include "gameplay/KeyHints.h"
#include "gameplay/KeyUI.h"
#include "gameplay/ManaCharger.h"
#include "gameplay/MultiplierText.h"
#include "gameplay/PlayerControls.h"
#include "gameplay/PrecisionCommentText.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/ScoreText.h"
#include "gameplay/ShakeDetector.h"
#include "gameplay/StatsBar.h"
#include "gameplay/StreakText.h"
#include "gameplay/TileActivator.h"
#include "gameplay/TileArea.h"
#include "gameplay/TileRecycler.h"
#include "gameplay/TouchManager.h"
#include "gameplay/TrackAnnounceText.h"
#include "gameplay/VictoryPanel.h"
#include "gameplay/replay/LastPlay.h"
#include "gameplay/replay/ReplayPlayer.h"
#include "gameplay/replay/ReplayRecorder.h"
#include "gameplay/replay/ReplayWatch.h"
#include "gameplay/rules/HealthMana.h"
#include "kit/GameLayout.h"
#include "kit/HudLayout.h"
#include "menu/MenuTexts.h"
#include "menu/settings/PlayerActionSet.h"
#include "records/Track.h"
#include "records/TrackData.h"
#include "scenes/Scenes.h"
#include "scenes/templates/GameHud.h"
#include "scenes/templates/GameTemplates.h"
#include "scenes/templates/TransitionGateTemplate.h"
#include "ui/PausePanel.h"
#include "ui/SfxLibrary.h"
#include "ui/TransitionGate.h"

namespace scenes {

namespace {

using Quillon::SO::FloatReference;
using Quillon::SO::GameEventListener;
using Quillon::SO::IntReference;
using Quillon::SO::SharedAssets;
using namespace Vellum::Music;

constexpr const char* DEBUG_TRACK_ID = "debug_track";
constexpr float DEBUG_TRACK_TAIL_SECONDS = 2.0f;

FloatReference SharedFloat(const char* name) {
    return FloatReference(SharedAssets::Float(name));
}
IntReference SharedInt(const char* name) {
    return IntReference(SharedAssets::Int(name));
}

engine::GameObject* Point(const char* name, engine::GameObject* parent, engine::Vector3 position) {
    engine::GameObject* obj = engine::GameObject::Create(name, parent);
    obj->transform().SetPosition(position);
    return obj;
}

engine::GameObject* SpriteObject(const char* name, engine::GameObject* parent, engine::Vector3 position,
                                 engine::Vector2 size, engine::Color color, int sortingOrder,
                                 const char* texture) {
    engine::GameObject* obj = Point(name, parent, position);
    auto* sprite = obj->AddComponent<engine::SpriteRenderer>();
    if (texture) {
        auto picture = std::make_shared<engine::Sprite>();
        picture->texture = texture;
        sprite->sprite = picture;
    }
    sprite->size = size;
    sprite->color = color;
    sprite->sortingOrder = sortingOrder;
    return obj;
}

engine::GameObject* Glowing(engine::GameObject* obj, engine::Color glowColor, float brightness) {
    auto* glow = obj->AddComponent<engine::GlowEffect>();
    glow->glowColor = glowColor;
    glow->glowBrightness = brightness;
    return obj;
}

// Bands of a colour stacked upward from `bottomY` with their opacity falling off: a gradient from plain
// rectangles (the playfield needs no pictures).
void Gradient(const char* name, engine::GameObject* parent, float x, float bottomY, float width, float height,
              int bands, engine::Color color, float maxAlpha, int sortingOrder) {
    if (bands <= 0) return;
    const float bandHeight = height / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(bands);
        SpriteObject(name, parent, {x, bottomY + (static_cast<float>(i) + 0.5f) * bandHeight},
                     {width, bandHeight}, color.WithAlpha(maxAlpha * fade * fade), sortingOrder, nullptr);
    }
}

GameEventListener* Listen(engine::GameObject* channels, const char* name) {
    engine::GameObject* obj = engine::GameObject::Create(std::string("On ") + name, channels);
    auto* listener = obj->AddComponent<GameEventListener>();
    listener->gameEvent = SharedAssets::Event(name);
    return listener;
}

// The track played when the scene runs without the application shell: the chart in assets/charts and
// a silent clip as long as the chart plus a short tail, served when no content catalog is present.
std::shared_ptr<const Track> DebugTrack() {
    static std::shared_ptr<const Track> track;
    static engine::MemoryAssetResolver fallbackResolver;
    if (!track) {
        auto t = std::make_shared<Track>();
        t->identifier = DEBUG_TRACK_ID;
        t->title = "Debug Track";
        t->difficulty = 7;
        t->isDebug = true;
        std::ifstream in(AssetPaths::Root() / "charts" / "debug_track.json");
        std::stringstream text;
        text << in.rdbuf();
        t->trackDataText =
            std::make_shared<const engine::TextAsset>(engine::TextAsset{DEBUG_TRACK_ID, text.str()});
        float lengthSeconds = DEBUG_TRACK_TAIL_SECONDS;
        if (auto chart = Data::TrackData::CreateTrackFromText(text.str()).ValueOr(nullptr))
            for (const Data::Note& n : chart->notes)
                lengthSeconds =
                    std::max(lengthSeconds, n.offsetSeconds + n.longNoteDuration + DEBUG_TRACK_TAIL_SECONDS);
        fallbackResolver.RegisterClip(std::string("audio_") + DEBUG_TRACK_ID,
                                      engine::AudioClip::CreateSilent(DEBUG_TRACK_ID, lengthSeconds));
        track = t;
    }
    if (!engine::AssetResolver::HasCurrent()) engine::AssetResolver::SetCurrent(&fallbackResolver);
    return track;
}

void ConfigurePhysicsLayers() {
    for (int layer = 0; layer < engine::Physics2D::LAYER_COUNT; ++layer)
        engine::Physics2D::IgnoreLayerCollision(GameLayout::LANES_LAYER, layer);
    engine::Physics2D::IgnoreLayerCollision(GameLayout::TILES_LAYER, GameLayout::TILES_LAYER);
    engine::Physics2D::IgnoreLayerCollision(GameLayout::AREAS_LAYER, GameLayout::AREAS_LAYER);
}

}  // namespace

void BuildGame(engine::Scene&) {
    // A replay asked for by the menu (or a scripted run) plays instead of the player.
    const std::shared_ptr<const Replay> watched = ReplayWatch::Take();
    const GameLayout& layout = GameLayout::Shipped();
    const GameTemplates& templates = GameTemplates::Get();
    ConfigurePhysicsLayers();

    const HudLayout& hud = HudLayout::Shipped();
    const HudElement& look = hud.world;
    engine::GameObject* cameraObject = Point("Main Camera", nullptr, {0, 0, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = layout.cameraOrthographicSize;
    camera->backgroundColor = look.ColorOf("cameraBackground", {0, 0, 0, 1});

    // Behind the playfield: the world's picture, a red stage glow from below and two light beams.
    const HudElement background = look.Section("background");
    engine::GameObject* backgroundObject =
        SpriteObject("GameBackground", nullptr, {0, 0}, background.VectorOf("size", {24, 10.8f}),
                     background.color, -100, nullptr);
    backgroundObject->AddComponent<GameBackground>();
    const HudElement stage = look.Section("stageGlow");
    const float screenBottom = -layout.cameraOrthographicSize;
    Gradient("StageGlow", backgroundObject, 0, screenBottom, background.VectorOf("size", {24, 10.8f}).x,
             stage.Number("height", 3), static_cast<int>(stage.Number("bands", 8)), stage.color,
             stage.Number("maxAlpha", 0.2f), -90);
    const HudElement beams = look.Section("beams");
    if (beams.extra.contains("x") && beams.extra["x"].is_array())
        for (const auto& bx : beams.extra["x"])
            if (bx.is_number())
                Glowing(SpriteObject("Beam", backgroundObject, {bx.get<float>(), 0},
                                     beams.VectorOf("size", {0.5f, 10.8f}), beams.color, -80, nullptr),
                        beams.ColorOf("glow", beams.color), 3);

    // The playfield graphics; the bigger tiles of easy tracks lower them (the table's and the tap line's
    // children come along).
    engine::GameObject* playfield = engine::GameObject::Create("Playfield");
    const float fieldWidth = layout.laneWidth * GameLayout::LANE_COUNT;
    const float fieldHeight = 2 * layout.cameraOrthographicSize;
    engine::GameObject* gameTable =
        SpriteObject("GameTable", playfield, {0, 0}, {fieldWidth, fieldHeight},
                     look.ColorOf("table", {0.03f, 0.03f, 0.04f, 0.94f}), 0, nullptr);
    const engine::Color stripe = look.ColorOf("laneStripe", {0.06f, 0.06f, 0.08f, 1});
    const HudElement separator = look.Section("laneSeparator");
    const HudElement laneTint = look.Section("laneTint");
    for (int i = 0; i < GameLayout::LANE_COUNT; ++i) {
        const size_t lane = static_cast<size_t>(i);
        const float x = layout.laneX[lane];
        if (i % 2 == 1)
            SpriteObject("LaneStripe", gameTable, {x, 0}, {layout.laneWidth, fieldHeight}, stripe, 1,
                         nullptr);
        if (i > 0)
            SpriteObject("LaneSeparator", gameTable, {x - layout.laneWidth / 2, 0},
                         {separator.Number("width", 0.025f), fieldHeight}, separator.color, 3, nullptr);
        const engine::Color laneColor =
            lane < layout.tileColors.size() ? layout.tileColors[lane].noteTileColor : engine::Color::White();
        Gradient("LaneTint", gameTable, x, layout.tapY, layout.laneWidth, laneTint.Number("height", 2.4f),
                 static_cast<int>(laneTint.Number("bands", 6)), laneColor, laneTint.Number("maxAlpha", 0.2f),
                 3);
    }
    const HudElement rail = look.Section("rail");
    for (float side : {-1.0f, 1.0f})
        Glowing(
            SpriteObject("Rail", gameTable, {side * (fieldWidth / 2 + rail.Number("width", 0.07f) / 2), 0},
                         {rail.Number("width", 0.07f), fieldHeight}, rail.color, 4, nullptr),
            rail.ColorOf("glow", rail.color), 1.5f);

    const HudElement tapLine = look.Section("tapLine");
    engine::GameObject* bottomLine =
        Glowing(SpriteObject("GameTableBottomLine", playfield, {0, layout.tapY},
                             {fieldWidth, tapLine.Number("height", 0.07f)}, tapLine.color, 9, nullptr),
                tapLine.ColorOf("glow", tapLine.color), tapLine.Number("glowBrightness", 2.5f));
    // A pad per lane on the tap line: a frame in the lane's colour where its tiles land.
    const HudElement receptor = look.Section("receptor");
    for (int i = 0; i < GameLayout::LANE_COUNT; ++i) {
        const size_t lane = static_cast<size_t>(i);
        const float x = layout.laneX[lane];
        const engine::Color laneColor =
            lane < layout.tileColors.size() ? layout.tileColors[lane].noteTileColor : engine::Color::White();
        SpriteObject("Receptor", bottomLine, {x, layout.tapY}, receptor.VectorOf("size", {1.08f, 0.36f}),
                     laneColor.WithAlpha(receptor.Number("alpha", 0.9f)), 7, nullptr);
        SpriteObject("ReceptorInner", bottomLine, {x, layout.tapY},
                     receptor.VectorOf("inner", {0.98f, 0.26f}),
                     receptor.ColorOf("innerColor", {0.05f, 0.05f, 0.06f, 1}), 8, nullptr);
    }
    engine::GameObject* tableDesktop =
        SpriteObject("GameTableDesktop", playfield, {0, 0}, {fieldWidth, fieldHeight},
                     look.ColorOf("table", {0.03f, 0.03f, 0.04f, 0.94f}), 0, nullptr);
    engine::GameObject* bottomLineDesktop =
        SpriteObject("GameTableDesktopBottomLine", playfield, {0, layout.tapY},
                     {fieldWidth, tapLine.Number("height", 0.07f)}, tapLine.color, 6, nullptr);

    // Shared values and the rules.
    engine::GameObject* scoring = engine::GameObject::Create("ScoreManager");
    auto* scoreManager = scoring->AddComponent<ScoreManager>();
    if (auto rules = GameRuleSetting::Load(AssetPaths::Root() / "game" / "rules.json"))
        scoreManager->gameRuleSetting = *rules;
    scoreManager->score = SharedFloat("score");
    scoreManager->streak = SharedInt("streak");
    scoreManager->multiplier = SharedInt("multiplier");
    scoreManager->lastPrecision = SharedFloat("lastPrecision");
    scoreManager->perfect = SharedInt("perfect");
    scoreManager->good = SharedInt("good");
    scoreManager->fair = SharedInt("fair");
    scoreManager->missed = SharedInt("missed");
    scoreManager->multiplierChangeEvent = SharedAssets::Event("multiplierChangeEvent");
    scoreManager->scoreUploadedEvent = SharedAssets::Event("scoreUploadedEvent");
    scoreManager->updateScoreEvent = SharedAssets::Event("updateScoreEvent");

    engine::GameObject* health = engine::GameObject::Create("HealthManager");
    auto* healthManager = health->AddComponent<HealthManager>();
    healthManager->healthPoint = SharedInt("healthPoint");
    healthManager->manaPoint = SharedInt("manaPoint");
    healthManager->damagePerHit = layout.damagePerHit;
    healthManager->maxManaPoint = layout.maxManaPoint;
    healthManager->healthDepletedEvent = SharedAssets::Event("healthDepletedEvent");
    healthManager->SpecialActivatedEvent = SharedAssets::Event("SpecialActivatedEvent");
    // Every play starts with full health and empty mana, whatever an earlier play left in the shared values.
    SharedAssets::Int("healthPoint")->value = rules::START_HEALTH;
    SharedAssets::Int("manaPoint")->value = rules::START_MANA;
    auto* notice = health->AddComponent<HealthDepletedNotice>();
    notice->healthDepleted = SharedInt("healthDepleted");
    auto* manaCharger = health->AddComponent<ManaCharger>();
    manaCharger->hitsPerCharge = layout.hitsPerManaCharge;
    manaCharger->streak = SharedInt("streak");
    manaCharger->healthManager = healthManager;
    auto* shake = health->AddComponent<ShakeDetector>();
    shake->tryActivateSpecialEvent = SharedAssets::Event("tryActivateSpecialEvent");

    // The conductor and the points it spawns from.
    engine::GameObject* conductorObject = engine::GameObject::Create("Conductor");
    auto* audio = conductorObject->AddComponent<engine::AudioSource>();
    audio->SetOutputGroup("Music");
    auto* conductor = conductorObject->AddComponent<Conductor>();
    conductor->tileTemplate = templates.tile;
    conductor->tileLongTemplate = templates.tileLong;
    conductor->tileDoubleTemplate = templates.tileDouble;
    conductor->tileDoubleLongTemplate = templates.tileDoubleLong;
    conductor->tileLongMarkerTemplate = templates.tileLongMarker;
    engine::GameObject* points = engine::GameObject::Create("LanePoints");
    for (int i = 0; i < GameLayout::LANE_COUNT; ++i) {
        const std::string name = "LaneSpawnPoint" + std::to_string(i);
        conductor->laneSpawnPoints.emplace_back(
            Point(name.c_str(), points, {layout.laneX[static_cast<size_t>(i)], layout.spawnY}));
    }
    engine::GameObject* tapPoint = Point("LaneTapPoint", points, {0, layout.tapY});
    conductor->laneTapPoint = tapPoint;
    conductor->laneDespawnPoint = Point("LaneDespawnPoint", points, {0, layout.despawnY});
    conductor->gameTable = gameTable;
    conductor->gameTableBottomLine = bottomLine;
    conductor->gameTableDesktop = tableDesktop;
    conductor->gameTableDesktopBottomLine = bottomLineDesktop;
    if (!GameManager::Instance()) conductor->debugTrack = DebugTrack();
    conductor->trackProgress = SharedFloat("trackProgress");
    conductor->tileColors = layout.tileColors;
    conductor->trackLoadedEvent = SharedAssets::Event("trackLoadedEvent");
    conductor->trackFinishedEvent = SharedAssets::Event("trackFinishedEvent");
    conductor->forceQuitGameEvent = SharedAssets::Event("forceQuitGameEvent");
    conductor->audioLoadTimeoutSeconds = layout.audioLoadTimeoutSeconds;
    // The replay's inputs reach the lanes after the conductor has read the frame's clock and before the
    // lanes score their holds, as the player's inputs do; so it is made right after the conductor.
    ReplayPlayer* replayPlayer = nullptr;
    ReplayRecorder* replayRecorder = nullptr;
    if (watched) {
        replayPlayer = engine::GameObject::Create("ReplayPlayer")->AddComponent<ReplayPlayer>();
        replayPlayer->replay = watched;
        replayPlayer->scoreManager = scoreManager;
        replayPlayer->tryActivateSpecialEvent = SharedAssets::Event("tryActivateSpecialEvent");
        replayPlayer->scoreUploadedEvent = SharedAssets::Event("scoreUploadedEvent");
        scoreManager->specialEndsOnTimer = false;
    } else if (const auto& practice = Conductor::RequestedPractice();
               practice && practice->Problem().empty()) {
        // A practice play (another rate, part of the track) is no play of the track: it leaves no replay,
        // and the results screen shows no earlier play's in its place.
        LastPlay::Clear();
    } else {
        replayRecorder = engine::GameObject::Create("ReplayRecorder")->AddComponent<ReplayRecorder>();
    }

    // The lanes.
    engine::GameObject* lanes = engine::GameObject::Create("Lanes");
    const float tileHalf = layout.tileColliderHeight / 2;
    std::vector<TileActivator*> activators;
    for (int i = 0; i < GameLayout::LANE_COUNT; ++i) {
        const size_t lane = static_cast<size_t>(i);
        const float x = layout.laneX[lane];
        const std::string name = "Lane" + std::to_string(i);
        engine::GameObject* laneObject = Point(name.c_str(), lanes, {x, layout.tapY});
        laneObject->SetLayer(GameLayout::LANES_LAYER);
        // The touch target: the lane's whole column on screen.
        auto* touchArea = laneObject->AddComponent<engine::BoxCollider2D>();
        touchArea->size = {layout.laneWidth, 2 * layout.cameraOrthographicSize};
        touchArea->offset = {0, -layout.tapY};
        auto* activator = laneObject->AddComponent<TileActivator>();
        activator->lane = i;
        if (replayPlayer) replayPlayer->lanes.emplace_back(activator);
        auto* burst = laneObject->AddComponent<engine::BurstEffect>();
        engine::BurstPreset sparks;
        sparks.color = layout.tileColors.empty()
                           ? engine::Color::White()
                           : layout.tileColors[std::min(lane, layout.tileColors.size() - 1)].glowColor;
        engine::BurstPreset ring;
        ring.particleCount = 24;
        ring.lifetimeSeconds = 0.25f;
        ring.speed = 5;
        ring.sizeWorld = 0.06f;
        burst->presets = {sparks, ring};

        // The hit area reaches fairWindow either side of the tap line for a tile's centre.
        engine::GameObject* areaObject = Point("HitArea", laneObject, {x, layout.tapY});
        areaObject->SetLayer(GameLayout::AREAS_LAYER);
        auto* areaCollider = areaObject->AddComponent<engine::BoxCollider2D>();
        areaCollider->isTrigger = true;
        areaCollider->size = {layout.laneWidth * 0.9f, 2 * (layout.fairWindow - tileHalf)};
        auto* area = areaObject->AddComponent<TileArea>();

        const engine::Color laneColor = layout.laneEffectColors[lane];
        engine::GameObject* laneEffect =
            SpriteObject("LaneEffect", laneObject, {x, layout.tapY + layout.laneEffectSize.y / 2},
                         layout.laneEffectSize, laneColor.WithAlpha(0), 2, nullptr);
        engine::GameObject* tileEffect =
            SpriteObject("TileEffect", laneObject, {x, layout.tapY}, layout.tileEffectSize,
                         engine::Color::Clear(), 30, nullptr);
        engine::GameObject* tileDoubleEffect = SpriteObject(
            "TileDoubleEffect", laneObject, {x, layout.tapY - Vellum::Music::Conductor::PLAYFIELD_DROP},
            layout.tileDoubleEffectSize, engine::Color::Clear(), 30, nullptr);
        activator->tapPosition = tapPoint;
        activator->scoreManager = scoreManager;
        activator->tileArea = area;
        activator->laneEffect = laneEffect;
        activator->tileEffect = tileEffect;
        activator->tileDoubleEffect = tileDoubleEffect;
        activator->tapFX = burst;
        activator->laneEffectColor = laneColor;
        activator->tileActivatedEvent = SharedAssets::Event("tileActivatedEvent");
        activator->updateScoreEvent = SharedAssets::Event("updateScoreEvent");
        conductor->laneEffects.emplace_back(laneEffect);
        activators.push_back(activator);
    }

    // Below the hit areas, across every lane and down past the despawn height: a tile that leaves a hit
    // area unplayed enters it in the same step, and a tile resting at the despawn point is inside it.
    const float recyclerTop = layout.tapY - layout.fairWindow - tileHalf;
    const float recyclerBottom = layout.despawnY - 1.0f;
    engine::GameObject* recyclerObject =
        Point("TileRecycler", nullptr, {0, (recyclerTop + recyclerBottom) / 2});
    recyclerObject->SetLayer(GameLayout::AREAS_LAYER);
    auto* recyclerCollider = recyclerObject->AddComponent<engine::BoxCollider2D>();
    recyclerCollider->isTrigger = true;
    recyclerCollider->size = {fieldWidth + 2 * layout.laneWidth, recyclerTop - recyclerBottom};
    auto* recycler = recyclerObject->AddComponent<TileRecycler>();
    recycler->missedNoteEvent = SharedAssets::Event("missedNoteEvent");

    // While a replay plays, the player's fingers and lane keys press nothing.
    if (!watched) {
        engine::GameObject* touch = engine::GameObject::Create("TouchManager");
        touch->AddComponent<TouchManager>()->laneLayerMask = 1u << GameLayout::LANES_LAYER;
    }

    // Input: the shared player action set (one press-and-release action per lane, the special-mode
    // request) with the player's key bindings.
    engine::GameObject* input = engine::GameObject::Create("PlayerControls");
    auto* controls = input->AddComponent<PlayerControls>();
    engine::InputActionMap& map = PlayerActionSet::Build(controls->controls);
    for (int i = 0; i < GameLayout::LANE_COUNT && !watched; ++i) {
        TileActivator* activator = activators[static_cast<size_t>(i)];
        PlayerActionSet::Lane(controls->controls, i)
            ->AddPerformed(
                [activator](const engine::InputAction::CallbackContext& ctx) {
                    activator->InputCallback(ctx);
                },
                activator);
    }
    engine::InputAction& special = *map.FindAction("Special");
    if (!watched)
        special.AddPerformed(
            [shake](const engine::InputAction::CallbackContext&) { shake->RequestSpecial(); }, shake);
    shake->raiseOnShake = shake->raiseOnShake && !watched;

    // The interface: counters and bars beside the playfield, key labels under the lanes, the pause
    // overlay, and the entry gate over everything.
    const GameRuleSetting commentRules =
        GameManager::Instance() ? GameManager::Instance()->gameRuleSetting : scoreManager->gameRuleSetting;
    GameHud ui = GameHud::Build(hud, layout, commentRules);
    const HudElement& keyStyle = hud.Element("keyLabel");
    for (int i = 0; i < GameLayout::LANE_COUNT; ++i) {
        const std::string name = "KeyUI" + std::to_string(i);
        HudElement style = keyStyle;
        style.pos = {layout.laneX[static_cast<size_t>(i)] * (1080.0f / fieldHeight), keyStyle.pos.y};
        engine::Text* label = GameHud::Label(name.c_str(), ui.canvas, style, "");
        auto* keyUi = label->gameObject().AddComponent<KeyUI>();
        keyUi->keyAction = controls->LaneAction(i);
        keyUi->keyLabel = &label->gameObject();
    }
    notice->view = ui.depletedNotice;
    ui.comment->earlyText = MenuTexts::Get("EARLY");
    ui.comment->lateText = MenuTexts::Get("LATE");
    if (watched) {
        ui.replayLabel->text = MenuTexts::Get("REPLAY");
        ui.replayLabel->gameObject().SetActive(true);
    }
    // The special mode in view: the pulsing bar, its ×8 with the seconds left, and a control to press.
    auto* specialDisplay = ui.specialStatus->gameObject().AddComponent<EightfoldModeDisplay>();
    specialDisplay->manaPoint = SharedInt("manaPoint");
    specialDisplay->maxManaPoint = layout.maxManaPoint;
    specialDisplay->scoreManager = scoreManager;
    specialDisplay->manaBar = ui.mana->GetComponent<engine::Image>();
    specialDisplay->manaColor = ui.mana->fillColor;
    specialDisplay->status = ui.specialStatus;
    specialDisplay->control = ui.specialButton;
    specialDisplay->readyCue = SfxLibrary::Get("popup");
    auto* cue = ui.specialStatus->gameObject().AddComponent<engine::AudioSource>();
    cue->SetOutputGroup("SFX");
    specialDisplay->cueSource = cue;
    engine::Ref<ShakeDetector> shakeRef(shake);
    if (!watched)
        ui.specialButton->onClick.AddListener([shakeRef] {
            if (ShakeDetector* s = shakeRef.Get()) s->RequestSpecial();
        });
    // The keys under the lanes, and the special key beside them, while the player needs them.
    auto* hints = ui.canvas->AddComponent<KeyHints>();
    for (int i = 0; i < GameLayout::LANE_COUNT; ++i)
        hints->labels.emplace_back(ui.canvas->FindChild("KeyUI" + std::to_string(i)));
    engine::Text* specialKey = GameHud::Label("KeyUISpecial", ui.canvas, hud.Element("specialKeyLabel"), "");
    auto* specialKeyUi = specialKey->gameObject().AddComponent<KeyUI>();
    specialKeyUi->keyAction = &special;
    specialKeyUi->keyLabel = &specialKey->gameObject();
    hints->labels.emplace_back(&specialKey->gameObject());
    conductor->pausePanel = ui.pausePanel;
    conductor->countdownText = ui.countdown;
    conductor->practiceText = ui.practice;
    conductor->artworkImage = ui.artwork;
    conductor->trackAnnounceText = ui.announce;
    conductor->victoryPanel = ui.victory;
    engine::Ref<Conductor> conductorRef(conductor);
    auto onConductor = [conductorRef](void (Conductor::*operation)()) {
        return [conductorRef, operation] {
            if (Conductor* c = conductorRef.Get()) (c->*operation)();
        };
    };
    ui.pauseControls->onTogglePause.AddListener(onConductor(&Conductor::Pause));
    ui.pauseControls->onRestart.AddListener(onConductor(&Conductor::Restart));
    // Restarting a watched replay watches it again from the start (the menu drops a request that a
    // restart refused while leaving would leave behind).
    if (watched) ui.pauseControls->onRestart.AddListener([watched] { ReplayWatch::Request(watched); });
    ui.pauseControls->onLeave.AddListener(onConductor(&Conductor::ForceToMenuScene));

    TransitionGate* gate = TransitionGateTemplate::Build(hud);
    gate->gateOpenedEvent = SharedAssets::Event("gateOpenedEvent");
    gate->gateClosedEvent = SharedAssets::Event("gateClosedEvent");

    // Channels.
    engine::GameObject* channels = engine::GameObject::Create("Channels");
    // The lanes pick their flash before the gate can open, so before the first hit.
    GameEventListener* loaded = Listen(channels, "trackLoadedEvent");
    for (TileActivator* activator : activators)
        loaded->response.Add(activator, &TileActivator::ChooseTileEffect);
    loaded->response.Add(gate, &TransitionGate::OpenGate);
    Listen(channels, "gateOpenedEvent")->response.Add(conductor, &Conductor::HandleGateOpenedEvent);
    GameEventListener* activated = Listen(channels, "tileActivatedEvent");
    activated->response.Add(manaCharger, &ManaCharger::HandleTileActivated);
    activated->response.Add(ui.comment, &PrecisionCommentText::PopOut);
    activated->response.Add(ui.streak, &StreakText::PopOut);
    activated->response.Add(ui.accuracy, &AccuracyText::UpdateAccuracy);
    Listen(channels, "updateScoreEvent")->response.Add(ui.score, &ScoreText::UpdateScore);
    GameEventListener* missed = Listen(channels, "missedNoteEvent");
    missed->response.Add(scoreManager, &ScoreManager::IncrementMissedNote);
    missed->response.Add(scoreManager, &ScoreManager::ResetStreak);
    missed->response.Add(healthManager, &HealthManager::Damage);
    // A miss clears the last hit's comment; the streak label says "Missed" instead.
    missed->response.Add(ui.comment, &PrecisionCommentText::NoComment);
    missed->response.Add(ui.streak, &StreakText::Missed);
    missed->response.Add(ui.accuracy, &AccuracyText::UpdateAccuracy);
    Listen(channels, "multiplierChangeEvent")->response.Add(ui.multiplier, &MultiplierText::PopOut);
    Listen(channels, "tryActivateSpecialEvent")->response.Add(healthManager, &HealthManager::Activate8X);
    Listen(channels, "SpecialActivatedEvent")->response.Add(scoreManager, &ScoreManager::ActivateSpecial);
    Listen(channels, "healthDepletedEvent")
        ->response.Add(notice, &HealthDepletedNotice::HandleHealthDepleted);
    // The result goes to the backend; its handled answer (scoreUploadedEvent) starts the victory display.
    // Without an answer (no backend, an error) the play stays until the player leaves it.
    // A watched replay is never submitted: its end settles the played-back result on the device.
    if (replayPlayer)
        Listen(channels, "trackFinishedEvent")
            ->response.Add(replayPlayer, &ReplayPlayer::HandleTrackFinished);
    else
        Listen(channels, "trackFinishedEvent")->response.Add(scoreManager, &ScoreManager::UploadScore);
    GameEventListener* settled = Listen(channels, "scoreUploadedEvent");
    if (replayRecorder) settled->response.Add(replayRecorder, &ReplayRecorder::HandleResultSettled);
    settled->response.Add(conductor, &Conductor::HandleFinishedGame);
    Listen(channels, "victoryPanelFinishEvent")
        ->response.Add(conductor, &Conductor::HandleVictoryPanelFinishedEvent);
    GameEventListener* forceQuit = Listen(channels, "forceQuitGameEvent");
    forceQuit->response.Add(gate, &TransitionGate::CloseGate);
    forceQuit->response.Add(audio, &engine::AudioSource::Stop);

    // Enough pooled tiles for a dense screen, so the first notes never build objects.
    engine::ObjectPool& pool = engine::ObjectPool::Shared();
    pool.Prewarm(*templates.tile, static_cast<size_t>(layout.prewarmTiles));
    pool.Prewarm(*templates.tileLong, static_cast<size_t>(layout.prewarmLongTiles));
    pool.Prewarm(*templates.tileLongMarker, static_cast<size_t>(layout.prewarmTrails));
}

}  // namespace scenes
