/*
 * Builds the leaderboard and news panels, the buttons labelled for them and the player stats
 * popup, with geometry and colours read from ui/social.json. Each panel builder puts a hidden
 * window under a panel object, fills it, then adds the panel component and hands it the labels,
 * list parent and row template it works with. List rows and the popup are registered as templates,
 * while the player's own row is built straight into the leaderboard window by the same row code.
 * Click handlers hold engine::Ref handles and test them before use. The layout and template
 * references are static locals, set up on first use and shared afterwards.
 */
#include "scenes/templates/SocialTemplates.h"

#include <string>

#include "core/AssetPaths.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/ControlKit.h"
#include "kit/PopupTemplates.h"
#include "kit/UiKit.h"
#include "menu/MenuTexts.h"
#include "social/LeaderboardListEntry.h"
#include "social/LeaderboardPanel.h"
#include "social/LeaderboardPlayerRankGroup.h"
#include "social/NewsListEntry.h"
#include "social/NewsPanel.h"
#include "social/PlayerStatsPopupPanel.h"
#include "ui/EscapeQuit.h"
#include "ui/Localization.h"
#include "ui/SfxLibrary.h"

namespace scenes {

namespace {

// The reference points into the static layout, so callers may keep it while they build. Anything
// that needs changing must be copied first, as the layout is shared and const.
const HudElement& E(const char* name) {
    return SocialTemplates::Layout().Element(name);
}

// An element placed from a [x, y, w, h] entry of a section.
HudElement Placed(const HudElement& base, const char* key, engine::Color color) {
    // Starting from a copy keeps whatever else the section sets, such as its font, so callers
    // override just what differs.
    HudElement e = base;
    // The contains test is required: operator[] on a const json object must not be given a missing
    // key. A section without the entry falls back to a 100 by 40 box at the origin.
    const auto& box = base.extra.contains(key) ? base.extra[key] : nlohmann::json::array({0, 0, 100, 40});
    // An entry that is present must hold at least four numbers; get<float> throws on a value of
    // another type, such as a string.
    e.pos = {box[0].get<float>(), box[1].get<float>()};
    e.size = {box[2].get<float>(), box[3].get<float>()};
    e.color = color;
    return e;
}

// Hands back the pointer it was given, so a label can be created, aligned and assigned in one
// expression. The text must not be null.
engine::Text* Aligned(engine::Text* text, engine::TextAlignment alignment) {
    text->alignment = alignment;
    return text;
}

// Each call makes a new sprite that names its texture by path, with its size set to 48 by 48
// pixels without looking at the file.
engine::SpriteRef Icon(const char* file) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = (AssetPaths::Root() / "ui" / "icons" / file).string();
    sprite->widthPixels = sprite->heightPixels = 48;
    return sprite;
}

// A window over the whole canvas for a MainPanel, hidden until the panel shows it, with the dim backdrop
// that keeps the screen behind from taking the pointer.
engine::GameObject* PanelWindow(engine::GameObject* panelObject) {
    // The window is a child of the panel object, and the panel component goes on the parent, so
    // hiding the window does not deactivate the object that carries the panel.
    engine::GameObject* window = UiKit::Object("Window", panelObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    const HudElement& backdrop = UiKit::Layout().Element("backdrop");
    UiKit::Panel("Backdrop", window, {0, 0}, backdrop.size, backdrop.color, true);
    window->SetActive(false);
    return window;
}

// The labels and pictures a leaderboard row shows, on `root` (a list row or the player's own row).
void RowContents(LeaderboardRow* row, engine::GameObject* root) {
    // Both kinds of row read their inner boxes from "boardRow", even though the player's own row
    // takes its frame from "ownRow". Moving a box in that section therefore moves it in both.
    const HudElement& style = E("boardRow");
    const engine::Color text = style.ColorOf("textColor", engine::Color::White());
    auto label = [&](const char* name, const char* key, engine::Color color, engine::TextAlignment align) {
        HudElement e = Placed(style, key, color);
        e.font = "DejaVuSans-Bold";
        return Aligned(UiKit::Label(name, root, e), align);
    };
    // The position colour falls back in two steps: "positionColor", then the row's "textColor",
    // then white.
    row->positionText =
        label("Position", "position", style.ColorOf("positionColor", text), engine::TextAlignment::Left);
    row->countryCodeText = label("Country", "country", text, engine::TextAlignment::Center);
    row->displayNameText = label("Name", "name", text, engine::TextAlignment::Left);
    row->bestScoreText = label("Score", "score", text, engine::TextAlignment::Right);
    auto picture = [&](const char* name, const char* key, const char* colorKey) {
        const HudElement e = Placed(style, key, style.ColorOf(colorKey, engine::Color::White()));
        return UiKit::Panel(name, root, e.pos, e.size, e.color);
    };
    engine::Image* badge = picture("SupporterBadge", "badge", "badgeColor");
    badge->sprite = Icon("supporter.png");
    row->badge = badge;
    row->device = picture("Device", "device", "deviceColor");
    // Both device icons are stored on the row and none is put on the picture here, so the choice
    // stays with the row once it has an entry to show.
    row->desktopIcon = Icon("desktop.png");
    row->mobileIcon = Icon("mobile.png");
    engine::Image* cheat = picture("CheatBadge", "cheat", "cheatColor");
    HudElement mark = Placed(style, "cheat", engine::Color::White());
    // The mark is a child of the cheat picture and positions are relative to the parent. Keeping
    // the box's own offset would apply it twice: a box at x = 300 would put the mark at 600.
    mark.pos = {0, 0};
    mark.font = "DejaVuSans-Bold";
    mark.fontSize = 20;
    UiKit::Label("CheatMark", &cheat->gameObject(), mark, "⚠ CHEAT");
    // The mark is created under this picture, so one SetActive call hides or shows both. A row
    // starts without the warning.
    cheat->gameObject().SetActive(false);
    row->cheatBadge = cheat;
}

engine::TemplateRef LeaderboardRowTemplate() {
    // The static local makes registration happen once, on the first call; later calls return the
    // same reference. The builder captures nothing, so it stays valid however late it runs.
    static const engine::TemplateRef tmpl =
        engine::Templates::Register("LeaderboardListEntry", [](engine::GameObject* parent) {
            const HudElement& style = E("boardRow");
            // The height comes from the list's section, not the row's, and is used for both the
            // panel's size and the preferred height, so the two cannot drift apart.
            const float height = E("boardList").Number("rowHeight", 62);
            engine::Image* face =
                UiKit::Panel("LeaderboardRow", parent, {0, 0}, {0, height}, style.color, true);
            engine::GameObject* root = &face->gameObject();
            root->AddComponent<engine::LayoutElement>()->preferredHeight = height;
            auto* row = root->AddComponent<LeaderboardListEntry>();
            auto* button = root->AddComponent<engine::Button>();
            button->targetGraphic = face;
            row->button = button;
            RowContents(row, root);
            // The listener keeps a Ref instead of the raw row pointer and resolves it at click
            // time; a null result makes the click do nothing.
            engine::Ref<LeaderboardListEntry> rowRef(row);
            button->onClick.AddListener([rowRef] {
                if (LeaderboardListEntry* r = rowRef.Get()) r->ShowPlayerStats();
            });
            return root;
        });
    return tmpl;
}

// Works like the leaderboard row template, but adds no click listener: the row receives its button
// and background through its fields.
engine::TemplateRef NewsRowTemplate() {
    static const engine::TemplateRef tmpl =
        engine::Templates::Register("NewsListEntry", [](engine::GameObject* parent) {
            const HudElement& style = E("newsRow");
            const float height = E("newsList").Number("rowHeight", 104);
            engine::Image* face = UiKit::Panel("NewsRow", parent, {0, 0}, {0, height}, style.color, true);
            engine::GameObject* root = &face->gameObject();
            root->AddComponent<engine::LayoutElement>()->preferredHeight = height;
            auto* row = root->AddComponent<NewsListEntry>();
            auto* button = root->AddComponent<engine::Button>();
            button->targetGraphic = face;
            row->button = button;
            row->background = face;
            // The component's own default is passed as the fallback, so a style without "selected"
            // leaves the colour unchanged.
            row->selectedColor = style.ColorOf("selected", row->selectedColor);
            HudElement title = Placed(style, "title", style.ColorOf("titleColor", engine::Color::White()));
            title.font = "DejaVuSans-Bold";
            title.fontSize = 30;
            row->titleText = Aligned(UiKit::Label("Title", root, title), engine::TextAlignment::Left);
            HudElement date = Placed(style, "date", style.ColorOf("dateColor", engine::Color::White()));
            date.font = "DejaVuSans";
            date.fontSize = 24;
            row->dateText = Aligned(UiKit::Label("Date", root, date), engine::TextAlignment::Left);
            return root;
        });
    return tmpl;
}

// Returned without a listener, so each panel builder must attach its own close action. The label
// is a fixed sign, hence the null word.
engine::Button* CloseButton(engine::GameObject* window, const char* element) {
    const HudElement& style = E(element);
    return UiKit::Button("CloseButton", window, style, style.pos, nullptr, "✕");
}

}  // namespace

const HudLayout& SocialTemplates::Layout() {
    // The file is read on the first call and kept, so later edits to it have no effect in a
    // running program. If loading throws, the static stays uninitialised and the next call tries
    // again.
    static const HudLayout layout = HudLayout::Load(AssetPaths::Root() / "ui" / "social.json");
    return layout;
}

LeaderboardPanel* SocialTemplates::BuildLeaderboardPanel(engine::GameObject* canvas) {
    engine::GameObject* panelObject = UiKit::Object("LeaderboardPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = PanelWindow(panelObject);
    UiKit::Frame("BoardFrame", window, E("boardFrame"));
    Aligned(UiKit::LocalizedLabel("Heading", window, E("boardHeading"), WordIDs::LEADERBOARD),
            engine::TextAlignment::Left);
    engine::Text* trackTitle =
        Aligned(UiKit::Label("TrackTitle", window, E("boardTrack")), engine::TextAlignment::Right);
    const HudElement& listStyle = E("boardList");
    ControlKit::List list = ControlKit::ScrollList("BoardList", window, listStyle.pos, listStyle.size,
                                                   listStyle.Number("spacing", 6));

    // The frame's Image is fetched again below as the button's target graphic, so this object has
    // to carry one.
    engine::GameObject* ownRoot = UiKit::Frame("OwnRow", window, E("ownRow"));
    auto* own = ownRoot->AddComponent<LeaderboardPlayerRankGroup>();
    RowContents(own, ownRoot);
    auto* ownButton = ownRoot->AddComponent<engine::Button>();
    ownButton->targetGraphic = ownRoot->GetComponent<engine::Image>();
    engine::Ref<LeaderboardPlayerRankGroup> ownRef(own);
    ownButton->onClick.AddListener([ownRef] {
        if (LeaderboardPlayerRankGroup* r = ownRef.Get()) r->ShowPlayerStats();
    });

    auto* panel = panelObject->AddComponent<LeaderboardPanel>();
    panel->window = window;
    panel->leaderboardPlayerRankGroup = own;
    // The panel gets a template and a parent, not finished rows; no list rows are created while
    // the screen is being built.
    panel->leaderboardEntryTemplate = LeaderboardRowTemplate();
    panel->leaderboardListParent = list.content;
    panel->trackTitleText = trackTitle;
    engine::Ref<LeaderboardPanel> panelRef(panel);
    CloseButton(window, "boardClose")->onClick.AddListener([panelRef] {
        if (LeaderboardPanel* p = panelRef.Get()) p->CloseLeaderboard();
    });
    EscapeQuit::CloseOnEscape(panel);  // after a popup over it, before the quit prompt
    return panel;
}

NewsPanel* SocialTemplates::BuildNewsPanel(engine::GameObject* canvas) {
    engine::GameObject* panelObject = UiKit::Object("NewsPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = PanelWindow(panelObject);
    UiKit::Frame("NewsFrame", window, E("newsFrame"));
    Aligned(UiKit::LocalizedLabel("Heading", window, E("newsHeading"), WordIDs::NEWS),
            engine::TextAlignment::Left);
    const HudElement& listStyle = E("newsList");
    ControlKit::List list = ControlKit::ScrollList("NewsList", window, listStyle.pos, listStyle.size,
                                                   listStyle.Number("spacing", 8));
    // The list and the detail labels share one window, so the article text is shown beside the
    // list rather than in a window of its own.
    auto* panel = panelObject->AddComponent<NewsPanel>();
    panel->window = window;
    panel->newsEntryTemplate = NewsRowTemplate();
    panel->newsListParent = list.content;
    panel->titleText =
        Aligned(UiKit::Label("DetailTitle", window, E("newsTitle")), engine::TextAlignment::Left);
    panel->dateText = Aligned(UiKit::Label("DetailDate", window, E("newsDate")), engine::TextAlignment::Left);
    panel->bodyText =
        Aligned(UiKit::MessageLabel("DetailBody", window, E("newsBody")), engine::TextAlignment::Left);
    engine::Ref<NewsPanel> panelRef(panel);
    CloseButton(window, "newsClose")->onClick.AddListener([panelRef] {
        if (NewsPanel* p = panelRef.Get()) p->CloseNewsPopup();
    });
    EscapeQuit::CloseOnEscape(panel);
    return panel;
}

engine::Button* SocialTemplates::BuildLeaderboardButton(engine::GameObject* window) {
    const HudElement& style = E("leaderboardButton");
    // The button takes the word by pointer, and this local ends with the function, so the pointer
    // is good for the duration of the call alone.
    const WordIDs word = WordIDs::LEADERBOARD;
    return UiKit::Button("LeaderboardButton", window, style, style.pos, &word);
}

engine::Button* SocialTemplates::BuildNewsButton(engine::GameObject* bar) {
    HudElement style = E("newsButton");
    const auto& barPos = static_cast<engine::RectTransform&>(bar->transform()).anchoredPosition;
    // The layout gives the button's place in the same space as the bar's, but the button is
    // parented to the bar, so the bar's offset is taken off. With the button at (700, 500) and the
    // bar at (0, 480), it lands at (700, 20) inside the bar. The style is a copy because of this
    // change.
    style.pos = {style.pos.x - barPos.x, style.pos.y - barPos.y};
    const WordIDs word = WordIDs::NEWS;
    return UiKit::Button("NewsButton", bar, style, style.pos, &word);
}

namespace {

// The labels and the grade badge of the stats popup, inside its `window`.
void FillPlayerStatsPopup(PlayerStatsPopupPanel* popup, engine::GameObject* window) {
    const HudElement& style = E("statsPopup");
    // Combines a box and colour from the popup's section with a font and size chosen here; a
    // missing colour becomes white.
    auto at = [&](const char* key, float fontSize, const char* colorKey, const char* font = "DejaVuSans") {
        HudElement e = Placed(style, key, style.ColorOf(colorKey, engine::Color::White()));
        e.fontSize = fontSize;
        e.font = font;
        return e;
    };
    popup->playerName =
        UiKit::Label("PlayerName", window, at("player", 34, "playerColor", "DejaVuSans-Bold"));
    popup->songTitleText = UiKit::Label("SongTitle", window, at("title", 32, "textColor", "DejaVuSans-Bold"));
    popup->artistText = UiKit::Label("Artist", window, at("artist", 26, "dimColor"));
    popup->scoreText = UiKit::Label("Score", window, at("score", 56, "scoreColor", "DejaVuSans-Bold"));
    popup->streakText = UiKit::MessageLabel("Streak", window, at("streak", 28, "textColor"));
    popup->accuracyText = UiKit::MessageLabel("Accuracy", window, at("accuracy", 28, "textColor"));
    const HudElement badgeBox = at("grade", 80, "textColor");
    engine::Image* badge =
        UiKit::Panel("GradeImage", window, badgeBox.pos, badgeBox.size, engine::Color::White());
    popup->gradeImage = badge;
    // All six slots refer to the same picture, so as built here the grades differ by the letter in
    // gradeText, not by the badge.
    popup->gradeSprites.assign(6, Icon("grade.png"));
    HudElement letter = at("grade", 64, "scoreColor", "DejaVuSans-Bold");
    // The letter is a child of the badge, which already stands at the box's position, so it is
    // centred on zero with the box's size kept.
    letter.pos = {0, 0};
    popup->gradeText = UiKit::Label("GradeText", &badge->gameObject(), letter);
    // These three arrays are read with the same index and must keep the same order. Each key also
    // serves as the caption's object name and its MenuTexts key.
    const char* keys[] = {"PERFECT", "GOOD", "FAIR", "MISSED"};
    const char* colours[] = {"perfectColor", "goodColor", "fairColor", "missedColor"};
    engine::Ref<engine::Text>* counts[] = {&popup->perfectText, &popup->goodText, &popup->fairText,
                                           &popup->missedText};
    HudElement count = at("counts", 32, "textColor", "DejaVuSans-Bold");
    const float step = style.Number("countStep", 190);
    // Centres four columns on the "counts" box: the outer ones lie one and a half steps from the
    // middle. With a step of 190 and the box at x = 0 they fall at -285, -95, 95 and 285. Another
    // number of columns needs a different factor than 1.5.
    const float left = count.pos.x - 1.5f * step;
    for (int i = 0; i < 4; ++i) {
        HudElement e = count;
        e.pos.x = left + static_cast<float>(i) * step;
        e.color = style.ColorOf(colours[i], engine::Color::White());
        HudElement caption = e;
        caption.pos.y += 36;
        caption.fontSize = 22;
        caption.font = "DejaVuSans";
        // The caption is part of the count's object, so that it shows and hides with it.
        engine::Text* value = UiKit::Label((std::string(keys[i]) + "Count").c_str(), window, e);
        caption.pos = {0, 36};
        UiKit::Label(keys[i], &value->gameObject(), caption, MenuTexts::Get(keys[i]));
        *counts[i] = value;
    }
}

}  // namespace

engine::TemplateRef SocialTemplates::PlayerStatsPopupTemplate() {
    static const engine::TemplateRef tmpl =
        engine::Templates::Register("PlayerStatsPopup", [](engine::GameObject* parent) {
            // BuildSimplePopup fills this in through its parameter, so the labels and the extra
            // button can be added only after that call.
            engine::GameObject* window = nullptr;
            // The cast is valid because the factory passed in creates exactly this component type;
            // change both together.
            auto* popup = static_cast<PlayerStatsPopupPanel*>(PopupTemplates::BuildSimplePopup(
                "PlayerStatsPopup", parent,
                [](engine::GameObject* root) { return root->AddComponent<PlayerStatsPopupPanel>(); }, window,
                true));
            popup->titleText->text = Localization::GetText(WordIDs::LEADERBOARD);
            FillPlayerStatsPopup(popup, window);
            popup->buttonShare = PopupTemplates::LeftButton("ButtonShare", window, WordIDs::CONFIRM);
            // The template's root is the object that carries the popup component, not the inner
            // window.
            return &popup->gameObject();
        });
    return tmpl;
}

}  // namespace scenes
