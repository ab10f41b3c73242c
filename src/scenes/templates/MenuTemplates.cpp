#include "scenes/templates/MenuTemplates.h"

#include "content/AssetLoader.h"
#include "core/AssetPaths.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "kit/ControlKit.h"
#include "kit/GridArrange.h"
#include "kit/StarGlyphs.h"
#include "kit/UiKit.h"
#include "menu/ConclusionPanel.h"
#include "menu/LocalizedMenuText.h"
#include "menu/MenuUIController.h"
#include "menu/PracticeScreen.h"
#include "menu/TimingHistogram.h"
#include "menu/TopBarPanel.h"
#include "menu/TrackDetailGroup.h"
#include "menu/TrackListItem.h"
#include "menu/TrackListPanel.h"
#include "menu/WorldCategoryCard.h"
#include "menu/WorldPanel.h"
#include "ui/SfxLibrary.h"

namespace scenes {

namespace {

const HudElement& E(const char* name) {
    return MenuTemplates::Layout().Element(name);
}

// An element placed from a [x, y, w, h] entry of a section.
HudElement Placed(const HudElement& base, const char* key, engine::Color color, float fontSize) {
    HudElement e = base;
    const auto& box = base.extra.contains(key) ? base.extra[key] : nlohmann::json::array({0, 0, 100, 40});
    e.pos = {box[0].get<float>(), box[1].get<float>()};
    e.size = {box[2].get<float>(), box[3].get<float>()};
    e.color = color;
    e.fontSize = fontSize;
    return e;
}

engine::Text* Aligned(engine::Text* text, engine::TextAlignment alignment) {
    text->alignment = alignment;
    return text;
}

// A window that fills the canvas, for a MainPanel, hidden until the panel opens.
engine::GameObject* PanelWindow(engine::GameObject* panelObject) {
    engine::GameObject* window = UiKit::Object("Window", panelObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    window->SetActive(false);
    return window;
}

void PanelSounds(MainPanel* panel, engine::GameObject* window) {
    panel->window = window;
    panel->openSFX.sfxToPlay = SfxLibrary::Get("open");
}

// A padlock drawn from plain rectangles: the shackle (a frame) above the body.
engine::Image* Padlock(engine::GameObject* parent, const HudElement& e) {
    engine::Image* root = UiKit::Panel("Lock", parent, e.pos, e.size, {0, 0, 0, 0});
    engine::GameObject* obj = &root->gameObject();
    const float w = e.size.x, h = e.size.y;
    UiKit::Panel("Shackle", obj, {0, h * 0.22f}, {w * 0.62f, h * 0.5f}, e.color);
    UiKit::Panel("ShackleHole", obj, {0, h * 0.18f}, {w * 0.34f, h * 0.36f}, E("trackRow").color);
    UiKit::Panel("Body", obj, {0, -h * 0.2f}, {w, h * 0.56f}, e.color);
    return root;
}

engine::Text* Stars(const char* name, engine::GameObject* parent, const HudElement& e) {
    engine::Text* source = UiKit::Label(name, parent, e);
    source->color.a = 0;  // the "t " text stays for the star font; the glyphs below are drawn
    engine::Text* shown = UiKit::Label("StarGlyphs", &source->gameObject(),
                                       HudElement{{0, 0}, e.size, e.color, e.font, e.fontSize, {}});
    auto* glyphs = source->gameObject().AddComponent<StarGlyphs>();
    glyphs->source = source;
    glyphs->target = shown;
    return source;
}

engine::TemplateRef WorldCardTemplate() {
    return engine::Templates::Register("WorldCategoryCard", [](engine::GameObject* parent) {
        const HudElement& card = E("worldCard");
        HudElement frame = card;
        frame.pos = {0, 0};
        engine::GameObject* root = UiKit::Frame("WorldCard", parent, frame);
        auto* background = root->FindChild("Face")->GetComponent<engine::Image>();
        // The world's artwork shows faintly through its textured plate.
        background->color = engine::Color::White().WithAlpha(card.Number("artworkAlpha", 0.3f));
        auto* component = root->AddComponent<WorldCategoryCard>();
        component->backgroundImage = background;
        component->frameImage = root->GetComponent<engine::Image>();
        component->frameBase = card.color;
        component->frameBorder = static_cast<int>(card.Number("borderWidth", 4));
        auto* button = root->AddComponent<engine::Button>();
        button->targetGraphic = root->GetComponent<engine::Image>();
        component->button = button;
        const HudElement& iconStyle = E("worldCardIcon");
        component->icon = UiKit::Panel("Icon", root, iconStyle.pos, iconStyle.size, engine::Color::White());
        component->worldCategoryText = UiKit::Label("Name", root, E("worldCardName"));
        component->completionText = UiKit::Label("Completion", root, E("worldCardCompletion"));
        const HudElement& ribbonStyle = E("worldCardRibbon");
        engine::Image* ribbon =
            UiKit::Panel("Ribbon", root, ribbonStyle.pos, ribbonStyle.size, {1, 0.8f, 0.2f, 1});
        HudElement ribbonLabel = ribbonStyle;
        ribbonLabel.pos = {0, 0};
        component->ribbon = ribbon;
        component->ribbonText = UiKit::Label("RibbonText", &ribbon->gameObject(), ribbonLabel);
        engine::Image* lock = UiKit::Panel("LockLayer", root, {0, 0}, card.size, E("worldCardLock").color);
        lock->raycastTarget = false;
        component->lockLayer = &lock->gameObject();
        return root;
    });
}

engine::TemplateRef TrackRowTemplate() {
    return engine::Templates::Register("TrackListItem", [](engine::GameObject* parent) {
        const HudElement& row = E("trackRow");
        const float height = E("trackList").Number("rowHeight", 106);
        engine::Image* face = UiKit::Panel("TrackRow", parent, {0, 0}, {0, height}, row.color, true);
        engine::GameObject* root = &face->gameObject();
        root->AddComponent<engine::LayoutElement>()->preferredHeight = height;
        auto* item = root->AddComponent<TrackListItem>();
        auto* button = root->AddComponent<engine::Button>();
        button->targetGraphic = face;
        button->selectedColor = engine::Color::White();
        item->button = button;
        // The face only takes the pointer; the shade over it is the entry's background, which the row
        // tints while selected.
        face->color = {1, 1, 1, 0};
        engine::Image* shade = UiKit::Panel("Shade", root, {0, 0}, {0, 0}, row.color);
        auto& srt = static_cast<engine::RectTransform&>(shade->gameObject().transform());
        srt.anchorMin = {0, 0};
        srt.anchorMax = {1, 1};
        srt.sizeDelta = {0, 0};
        shade->raycastTarget = false;
        item->background = shade;
        item->unselectedColor = row.color;
        item->selectedColor = row.ColorOf("selected", {0.55f, 0.16f, 0.12f, 1});

        auto child = [&](const char* key) { return Placed(row, key, engine::Color::White(), 30); };
        const HudElement art = child("artwork");
        item->artworkImage = UiKit::Panel("Artwork", root, art.pos, art.size, engine::Color::White());
        HudElement title = Placed(row, "title", row.ColorOf("titleColor", engine::Color::White()), 32);
        title.font = "DejaVuSans-Bold";
        item->titleText = Aligned(UiKit::Label("Title", root, title), engine::TextAlignment::Left);
        item->artistText = Aligned(
            UiKit::Label("Artist", root,
                         Placed(row, "artist", row.ColorOf("artistColor", engine::Color::White()), 24)),
            engine::TextAlignment::Left);
        item->levelText = UiKit::Label(
            "Level", root, Placed(row, "level", row.ColorOf("artistColor", engine::Color::White()), 26));
        item->difficultyText =
            Stars("Stars", root, Placed(row, "stars", row.ColorOf("starColor", engine::Color::White()), 24));
        HudElement grade = Placed(row, "grade", row.ColorOf("gradeColor", engine::Color::White()), 34);
        engine::Image* badge = UiKit::Panel("Grade", root, grade.pos, grade.size, grade.color);
        item->gradeImage = badge;
        HudElement gradeLabel = grade;
        gradeLabel.pos = {0, 0};
        gradeLabel.color = {1, 0.84f, 0.3f, 1};
        gradeLabel.font = "DejaVuSans-Bold";
        item->gradeText = UiKit::Label("GradeText", &badge->gameObject(), gradeLabel);
        item->lockImage =
            Padlock(root, Placed(row, "lock", row.ColorOf("lockColor", engine::Color::White()), 20));
        HudElement own = Placed(row, "own", row.ColorOf("ownColor", engine::Color::White()), 20);
        own.font = "DejaVuSans-Bold";
        engine::Text* ownLabel = LocalizedMenuText::Attach(UiKit::Label("Own", root, own), "OWN_TRACK");
        ownLabel->gameObject().SetActive(false);
        item->ownTrackMark = &ownLabel->gameObject();
        return root;
    });
}

}  // namespace

const HudLayout& MenuTemplates::Layout() {
    static const HudLayout layout = HudLayout::Load(AssetPaths::Root() / "ui" / "menu.json");
    return layout;
}

TopBarPanel* MenuTemplates::BuildTopBar(engine::GameObject* canvas) {
    const HudElement& bar = E("topBar");
    engine::GameObject* root = UiKit::Object("TopBar", canvas, bar.pos, bar.size);
    UiKit::Panel("Back", root, {0, 0}, bar.size, bar.color, true);
    UiKit::Panel("Edge", root, {0, -bar.size.y / 2}, {bar.size.x, 3}, bar.ColorOf("border", bar.color));
    auto* top = root->AddComponent<TopBarPanel>();
    auto local = [&](const char* name) {
        HudElement e = E(name);
        e.pos = {e.pos.x - bar.pos.x, e.pos.y - bar.pos.y};
        return e;
    };
    top->levelText = UiKit::Label("Level", root, local("levelText"), "1");
    engine::Image* fill = UiKit::Bar("LevelProgress", root, local("levelProgress"), 0);
    top->levelProgress = fill;
    top->playerNameText =
        Aligned(UiKit::Label("PlayerName", root, local("playerName")), engine::TextAlignment::Left);
    engine::GameObject* gems = UiKit::Object("Gems", root, {0, 0}, bar.size);
    const HudElement icon = local("gemIcon");
    UiKit::Panel("GemIcon", gems, icon.pos, icon.size, icon.color);
    top->gemGroup = gems;
    top->gemAmountText =
        Aligned(UiKit::Label("GemAmount", gems, local("gemAmount"), "0"), engine::TextAlignment::Left);
    const HudElement settings = local("settingsButton");
    top->buttonSetting = UiKit::Button("SettingsButton", root, settings, settings.pos, nullptr, "⚙");
    return top;
}

WorldPanel* MenuTemplates::BuildWorldPanel(engine::GameObject* canvas, AssetLoader* loader) {
    engine::GameObject* panelObject = UiKit::Object("WorldPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = PanelWindow(panelObject);
    LocalizedMenuText::Attach(UiKit::Label("Heading", window, E("worldHeading")), "WORLDS");
    const HudElement& grid = E("worldGrid");
    engine::GameObject* list = UiKit::Object("WorldList", window, grid.pos, grid.size);
    auto* arrange = list->AddComponent<GridArrange>();
    arrange->columns = static_cast<int>(grid.Number("columns", 4));
    arrange->cell = {grid.Number("cellX", 450), grid.Number("cellY", 390)};
    auto* panel = panelObject->AddComponent<WorldPanel>();
    PanelSounds(panel, window);
    panel->assetLoader = loader;
    panel->listParent = list;
    panel->worldCategoryCardTemplate = WorldCardTemplate();
    return panel;
}

TrackListPanel* MenuTemplates::BuildTrackListPanel(engine::GameObject* canvas, AssetLoader* loader) {
    engine::GameObject* panelObject = UiKit::Object("TrackListPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = PanelWindow(panelObject);
    const HudElement& bgStyle = E("detail");
    engine::Image* worldBackground =
        UiKit::Panel("WorldBackground", window, {0, 0}, {1920, 1080}, {1, 1, 1, 0.12f});
    worldBackground->raycastTarget = false;
    engine::Text* heading =
        Aligned(UiKit::Label("WorldName", window, E("trackHeading")), engine::TextAlignment::Left);

    const HudElement& back = E("backButton");
    engine::Button* backButton = UiKit::Button("BackButton", window, back, back.pos, nullptr, "◀");
    const HudElement& sort = E("sortButton");
    engine::Button* sortButton = UiKit::Button("SortButton", window, sort, sort.pos, nullptr, "");
    const HudElement& deal = E("dealButton");
    engine::Button* dealButton = UiKit::Button("DealButton", window, deal, deal.pos, nullptr, "Bundle");
    const HudElement& search = E("searchField");
    engine::InputField* field = ControlKit::TextField("SearchField", window, search.pos, search.size, "");
    LocalizedMenuText::Attach(dynamic_cast<engine::Text*>(field->placeholder.Get()), "SEARCH");

    const HudElement& listStyle = E("trackList");
    ControlKit::List list = ControlKit::ScrollList("TrackList", window, listStyle.pos, listStyle.size,
                                                   listStyle.Number("spacing", 8));

    auto* panel = panelObject->AddComponent<TrackListPanel>();
    PanelSounds(panel, window);
    panel->assetLoader = loader;
    panel->trackListItemTemplate = TrackRowTemplate();
    panel->listItemParent = list.content;
    panel->scrollRect = list.scroll;
    panel->sortButton = sortButton;
    panel->sortLabel = sortButton->gameObject().FindChild("Label")->GetComponent<engine::Text>();
    panel->activeDealButton = dealButton;
    panel->worldBackground = worldBackground;
    panel->worldNameText = heading;
    panel->searchField = field;
    panel->pageRows = static_cast<int>(listStyle.Number("pageRows", 6));
    engine::Ref<TrackListPanel> panelRef(panel);
    sortButton->onClick.AddListener([panelRef] {
        if (TrackListPanel* p = panelRef.Get()) p->SortButtonDidPress();
    });
    backButton->onClick.AddListener([] {
        if (MenuUIController* menu = MenuUIController::Instance()) menu->TracksToWorlds();
    });

    // The detail beside the list.
    engine::GameObject* detailRoot = UiKit::Frame("TrackDetail", window, bgStyle);
    (void)detailRoot;
    auto* detail = panelObject->AddComponent<TrackDetailGroup>();
    detail->trackListPanel = panel;
    const HudElement& art = E("detailArtwork");
    detail->artworkImage = UiKit::Panel("DetailArtwork", window, art.pos, art.size, engine::Color::White());
    detail->trackTitleText = UiKit::Label("DetailTitle", window, E("detailTitle"));
    detail->artistText = UiKit::Label("DetailArtist", window, E("detailArtist"));
    detail->difficultyText = Stars("DetailStars", window, E("detailStars"));
    LocalizedMenuText::Attach(UiKit::Label("DetailBestLabel", window, E("detailBestLabel")), "BEST");
    detail->bestScoreText = UiKit::Label("DetailBest", window, E("detailBest"), "0");
    const HudElement& grade = E("detailGrade");
    engine::Image* badge = UiKit::Panel("DetailGrade", window, grade.pos, grade.size, grade.color);
    HudElement gradeLabel = grade;
    gradeLabel.pos = {0, 0};
    gradeLabel.color = {1, 0.84f, 0.3f, 1};
    detail->gradeImage = badge;
    detail->gradeText = UiKit::Label("DetailGradeText", &badge->gameObject(), gradeLabel);

    const HudElement& playStyle = E("playButton");
    const WordIDs play = WordIDs::PLAY, unlock = WordIDs::UNLOCK;
    engine::Button* playButton = UiKit::Button("PlayButton", window, playStyle, playStyle.pos, &play);
    engine::Button* unlockButton = UiKit::Button("UnlockButton", window, playStyle, playStyle.pos, &unlock);
    engine::GameObject* unlockObject = &unlockButton->gameObject();
    // The price sits inside the unlock button's object so that it shows and hides with it.
    const HudElement gem = E("detailGem");
    UiKit::Panel("PriceGem", unlockObject, {gem.pos.x - playStyle.pos.x, gem.pos.y - playStyle.pos.y},
                 gem.size, gem.color);
    auto relative = [&](const char* name) {
        HudElement e = E(name);
        e.pos = {e.pos.x - playStyle.pos.x, e.pos.y - playStyle.pos.y};
        return e;
    };
    detail->listPriceText = UiKit::Label("ListPrice", unlockObject, relative("detailListPrice"));
    detail->salePriceText = UiKit::Label("SalePrice", unlockObject, relative("detailSalePrice"));
    const HudElement cross = relative("detailPriceCross");
    detail->priceCross = UiKit::Panel("PriceCross", unlockObject, cross.pos, cross.size, cross.color);
    detail->playButton = playButton;
    detail->unlockButton = unlockButton;
    engine::Ref<TrackDetailGroup> detailRef(detail);
    playButton->onClick.AddListener([] {
        if (MenuUIController* menu = MenuUIController::Instance()) menu->PlayTrack();
    });
    unlockButton->onClick.AddListener([detailRef] {
        if (TrackDetailGroup* d = detailRef.Get()) d->UnlockTrack();
    });
    // Practice (rate, start, loop) for the track shown, when it can be played.
    detail->practiceButton = PracticeScreen::OpenButton(window, E("practiceButton"), [detailRef] {
        const TrackDetailGroup* d = detailRef.Get();
        return d ? d->selectedTrack : nullptr;
    });
    // Watching the best play's replay: where the price stands for a locked track (it shows only when
    // the track is playable and a replay is kept).
    HudElement replayStyle = playStyle;
    replayStyle.size = playStyle.VectorOf("replaySize", {380, 68});
    replayStyle.fontSize = playStyle.Number("replayFontSize", 30);
    replayStyle.color = playStyle.ColorOf("replayColor", {0.2f, 0.17f, 0.24f, 1});
    const engine::Vector2 replayPos =
        playStyle.VectorOf("replayPos", {playStyle.pos.x, playStyle.pos.y + 108});
    engine::Button* replayButton = LocalizedMenuText::AttachToButton(
        UiKit::Button("WatchReplayButton", window, replayStyle, replayPos, nullptr, ""), "WATCH_REPLAY");
    replayButton->gameObject().SetActive(false);
    detail->watchReplayButton = replayButton;
    replayButton->onClick.AddListener([detailRef] {
        if (TrackDetailGroup* d = detailRef.Get()) d->WatchReplay();
    });
    const HudElement& info = E("infoButton");
    engine::Button* infoButton = UiKit::Button("InfoButton", window, info, info.pos, nullptr, "i");
    infoButton->onClick.AddListener([detailRef] {
        if (TrackDetailGroup* d = detailRef.Get()) d->ShowTrackInfo();
    });
    panel->trackDetailGroup = detail;
    return panel;
}

TimingHistogram* MenuTemplates::BuildTimingHistogram(engine::GameObject* parent, const HudElement& style) {
    // The object sits on the histogram's base line; bars stand on it, the summary line below it.
    engine::GameObject* root = UiKit::Object("TimingHistogram", parent, style.pos, style.size);
    auto* histogram = root->AddComponent<TimingHistogram>();
    const int bins = static_cast<int>(style.Number("bins", 40));
    histogram->rangeMs = style.Number("rangeMs", 120);
    histogram->widthUnits = style.size.x;
    histogram->maxBarHeightUnits = style.size.y;
    const float binWidth = style.size.x / static_cast<float>(bins);
    UiKit::Panel("Base", root, {0, -1}, {style.size.x, 2}, style.ColorOf("base", {1, 1, 1, 0.35f}));
    const engine::Color early = style.ColorOf("early", {0.45f, 0.7f, 1, 1});
    const engine::Color late = style.ColorOf("late", {1, 0.55f, 0.3f, 1});
    for (int i = 0; i < bins; ++i) {
        const float x = -style.size.x / 2 + (static_cast<float>(i) + 0.5f) * binWidth;
        const bool isEarly = static_cast<float>(i) + 0.5f < static_cast<float>(bins) / 2;
        histogram->bars.emplace_back(
            UiKit::Panel("Bar", root, {x, 0}, {binWidth * 0.8f, 0}, isEarly ? early : late));
    }
    UiKit::Panel("Centre", root, {0, style.size.y / 2}, {2, style.size.y},
                 style.ColorOf("centre", {1, 1, 1, 0.6f}));
    histogram->meanMarker = UiKit::Panel("Mean", root, {0, style.size.y / 2}, {4, style.size.y + 12},
                                         style.ColorOf("mean", {1, 0.84f, 0.3f, 1}));
    HudElement summary = style;
    summary.pos = {0, -style.Number("summaryGap", 24)};
    summary.size = {style.size.x + 200, 34};
    summary.color = style.ColorOf("textColor", {0.85f, 0.85f, 0.9f, 1});
    histogram->summaryText = UiKit::Label("TimingSummary", root, summary);
    return histogram;
}

ConclusionPanel* MenuTemplates::BuildConclusionPanel(engine::GameObject* canvas) {
    engine::GameObject* panelObject = UiKit::Object("ConclusionPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = PanelWindow(panelObject);
    UiKit::Frame("ResultFrame", window, E("result"));
    auto* panel = panelObject->AddComponent<ConclusionPanel>();
    PanelSounds(panel, window);
    panel->titleText = UiKit::Label("ResultTitle", window, E("resultTitle"));
    panel->artistText = UiKit::Label("ResultArtist", window, E("resultArtist"));
    const HudElement& art = E("resultArtwork");
    panel->artwork = UiKit::Panel("ResultArtwork", window, art.pos, art.size, engine::Color::White());
    panel->scoreText = UiKit::Label("ResultScore", window, E("resultScore"));
    panel->newBestText =
        LocalizedMenuText::Attach(UiKit::Label("ResultNewBest", window, E("resultNewBest")), "NEW_BEST");
    panel->streakText = UiKit::MessageLabel("ResultStreak", window, E("resultStreak"));
    panel->accuracyText = UiKit::MessageLabel("ResultAccuracy", window, E("resultAccuracy"));
    const HudElement& grade = E("resultGrade");
    engine::Image* badge = UiKit::Panel("ResultGrade", window, grade.pos, grade.size, grade.color);
    HudElement gradeLabel = grade;
    gradeLabel.pos = {0, 0};
    gradeLabel.color = {1, 0.84f, 0.3f, 1};
    panel->gradeImage = badge;
    panel->gradeText = UiKit::Label("ResultGradeText", &badge->gameObject(), gradeLabel);

    const HudElement& counts = E("resultCounts");
    const float step = counts.Number("step", 280);
    const char* keys[] = {"PERFECT", "GOOD", "FAIR", "MISSED"};
    const char* colours[] = {"perfect", "good", "fair", "missed"};
    engine::Ref<engine::Text>* fields[] = {&panel->perfectText, &panel->goodText, &panel->fairText,
                                           &panel->missedText};
    for (int i = 0; i < 4; ++i) {
        HudElement e = counts;
        e.pos = {counts.pos.x + (static_cast<float>(i) - 1.5f) * step, counts.pos.y};
        e.color = counts.ColorOf(colours[i], engine::Color::White());
        HudElement caption = e;
        caption.pos.y += 46;
        caption.fontSize = 26;
        LocalizedMenuText::Attach(UiKit::Label(keys[i], window, caption), keys[i]);
        *fields[i] = UiKit::Label((std::string(keys[i]) + "Count").c_str(), window, e, "0");
    }

    panel->timingHistogram = BuildTimingHistogram(window, E("resultHistogram"));

    const HudElement& buttons = E("resultButtons");
    const float pairX = buttons.Number("pairX", 230);
    engine::Button* replay = LocalizedMenuText::AttachToButton(
        UiKit::Button("WatchReplayButton", window, buttons, buttons.pos, nullptr, ""), "WATCH_REPLAY");
    panel->watchReplayButton = replay;
    engine::Ref<ConclusionPanel> panelRef(panel);
    replay->onClick.AddListener([panelRef] {
        if (ConclusionPanel* p = panelRef.Get()) p->WatchReplay();
    });
    engine::Button* worlds = LocalizedMenuText::AttachToButton(
        UiKit::Button("WorldsButton", window, buttons, {buttons.pos.x - pairX, buttons.pos.y}, nullptr, ""),
        "WORLDS");
    engine::Button* next = LocalizedMenuText::AttachToButton(
        UiKit::Button("ContinueButton", window, buttons, {buttons.pos.x + pairX, buttons.pos.y}, nullptr, ""),
        "CONTINUE");
    worlds->onClick.AddListener([] {
        if (MenuUIController* menu = MenuUIController::Instance()) menu->ConclusionToWorlds();
    });
    next->onClick.AddListener([] {
        if (MenuUIController* menu = MenuUIController::Instance()) menu->JumpToTrackList();
    });
    return panel;
}

}  // namespace scenes
