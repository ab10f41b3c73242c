// The "Menu" scene: it opens behind the closed gate with a random loading hint while the menu
// controller asks for the player's profile, level and wallet, the player data cache mirrors prices,
// ownership and best results, and the asset loader loads the catalog. When profile and catalog have both
// arrived the world cards are built and the doors open on the first screen: the world list (with the
// default music) on a fresh arrival, the results after a finished play, the played world's track list
// after a play that was left. The top bar stays over every screen; its settings button raises
// "openSettingsEvent", which opens the settings screen, and its news button "openNewsEvent", which opens
// the news. The track list's leaderboard button raises "openLeaderboardEvent": the selected track's board.
// Escape closes the topmost popup or asks whether to quit; the space key takes store screenshots of the menu
// in every language.
//
// Offline runs never wait behind the doors: without a configured and signed-in backend the profile
// counts as arrived (logged as a warning), and so does the catalog when none is current. A profile
// request that fails is logged and the doors open all the same.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "backend/BackendAPI.h"
#include "backend/PlayFabClient.h"
#include "content/AssetLoader.h"
#include "content/BackgroundMusicManager.h"
#include "content/TrackIdMasterList.h"
#include "core/AssetPaths.h"
#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/replay/ReplayWatch.h"
#include "kit/HudLayout.h"
#include "kit/UiKit.h"
#include "menu/CachePlayerData.h"
#include "menu/ConclusionPanel.h"
#include "menu/MenuUIController.h"
#include "menu/TopBarPanel.h"
#include "menu/TrackListPanel.h"
#include "menu/WorldPanel.h"
#include "menu/settings/SettingsScreen.h"
#include "records/HintList.h"
#include "records/Track.h"
#include "scenes/Scenes.h"
#include "scenes/VersionLabel.h"
#include "scenes/templates/MenuTemplates.h"
#include "scenes/templates/SocialTemplates.h"
#include "scenes/templates/TransitionGateTemplate.h"
#include "social/LeaderboardPanel.h"
#include "social/NewsPanel.h"
#include "ui/MainPanel.h"
#include "ui/PopupSpawner.h"
#include "ui/SFX.h"
#include "ui/Screenshot.h"
#include "ui/SfxLibrary.h"
#include "ui/TransitionGate.h"
#include "ui/TransitionHint.h"
#include "ui/TransitionProgress.h"

namespace scenes {

namespace {

using Quillon::SO::GameEvent;
using Quillon::SO::GameEventListener;
using Quillon::SO::SharedAssets;

const HudElement& E(const char* name) {
    return UiKit::Layout().Element(name);
}

// Raises the asset loader's event itself when there is no catalog to load from.
class CatalogFallback : public engine::Component {
public:
    std::shared_ptr<GameEvent> assetLoadedEvent;

    void Start() override {
        const bool catalog =
            engine::AssetResolver::HasCurrent() &&
            dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current()) != nullptr;
        if (catalog) return;
        engine::Log::Warning("AssetLoader: no content catalog; the menu goes on without tracks");
        if (assetLoadedEvent) assetLoadedEvent->Raise();
    }
};

GameEventListener* Listen(engine::GameObject* channels, const char* name) {
    auto* listener =
        engine::GameObject::Create(std::string("On ") + name, channels)->AddComponent<GameEventListener>();
    listener->gameEvent = SharedAssets::Event(name);
    return listener;
}

HintList LoadHints() {
    std::ifstream in(AssetPaths::Root() / "ui" / "hints.json");
    std::stringstream text;
    text << in.rdbuf();
    if (auto list = HintList::FromJson(text.str())) return *list;
    engine::Log::Warning("The loading hints could not be read from assets/ui/hints.json");
    return {};
}

TrackIdMasterList LoadMasterList() {
    std::ifstream in(AssetPaths::Root() / "content" / "lists" / "track_id_master_list.json");
    std::stringstream text;
    text << in.rdbuf();
    if (auto list = TrackIdMasterList::FromJson(text.str())) return *list;
    engine::Log::Warning("The track id master list could not be read from assets/content/lists");
    return {};
}

TransitionHint* BuildHint(engine::GameObject* parent) {
    engine::GameObject* obj = UiKit::Object("TransitionHint", parent, {0, 0}, {1920, 1080});
    obj->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    const HudElement& style = E("hint");
    UiKit::Panel("HintPanel", obj, style.pos, {style.size.x + 80, style.size.y + 20},
                 style.ColorOf("panel", {0, 0, 0, 0.5f}));
    auto* hint = obj->AddComponent<TransitionHint>();
    hint->hintText = UiKit::MessageLabel("HintText", obj, style);
    hint->loadingBarLine = UiKit::Bar("HintBar", obj, E("hintBar"), 0);
    hint->hintList = LoadHints();
    return hint;
}

}  // namespace

void BuildMenu(engine::Scene&) {
    // A replay is watched only from the play that asked for it, never by a later one.
    Vellum::Music::ReplayWatch::Take();
    // The stats popup of the leaderboard rows is the social screens' own.
    UiKit::SceneServices()->playerStatsPopupTemplate = SocialTemplates::PlayerStatsPopupTemplate();

    engine::GameObject* canvas = UiKit::Canvas("Canvas", 0);
    // The menu's screens use the whole reference width: narrower screens (4:3) see all of it, smaller.
    canvas->GetComponent<engine::Canvas>()->scaleMode = engine::CanvasScaleMode::Fit;
    const HudElement& bg = E("screenBackground");
    UiKit::Panel("Background", canvas, {0, 0}, bg.size, bg.color);

    // The catalog first: every screen reads its records.
    engine::GameObject* loaderObject = engine::GameObject::Create("AssetLoader");
    auto* loader = loaderObject->AddComponent<AssetLoader>();
    loader->assetLoadedEvent = SharedAssets::Event("assetLoadedEvent");
    loaderObject->AddComponent<CatalogFallback>()->assetLoadedEvent = loader->assetLoadedEvent;

    // The screens, each hidden until the controller opens it, and the top bar over them.
    WorldPanel* worldPanel = MenuTemplates::BuildWorldPanel(canvas, loader);
    TrackListPanel* trackListPanel = MenuTemplates::BuildTrackListPanel(canvas, loader);
    ConclusionPanel* conclusionPanel = MenuTemplates::BuildConclusionPanel(canvas);
    TopBarPanel* topBar = MenuTemplates::BuildTopBar(canvas);
    std::shared_ptr<GameEvent> settingsEvent = SharedAssets::Event("openSettingsEvent");
    topBar->buttonSetting->onClick.AddListener([settingsEvent] { settingsEvent->Raise(); });

    // The social screens over the menu's: the selected track's leaderboard, opened from the track list,
    // and the news, opened from the top bar. The menu knows neither: its buttons raise channels.
    LeaderboardPanel* leaderboardPanel = SocialTemplates::BuildLeaderboardPanel(canvas);
    NewsPanel* newsPanel = SocialTemplates::BuildNewsPanel(canvas);
    std::shared_ptr<GameEvent> leaderboardEvent = SharedAssets::Event("openLeaderboardEvent");
    SocialTemplates::BuildLeaderboardButton(trackListPanel->Window())
        ->onClick.AddListener([leaderboardEvent] { leaderboardEvent->Raise(); });
    std::shared_ptr<GameEvent> newsEvent = SharedAssets::Event("openNewsEvent");
    SocialTemplates::BuildNewsButton(&topBar->gameObject())->onClick.AddListener([newsEvent] {
        newsEvent->Raise();
    });

    engine::GameObject* controllerObject = engine::GameObject::Create("MenuUIController");
    auto* controller = controllerObject->AddComponent<MenuUIController>();
    controller->topBarPanel = topBar;
    controller->conclusionPanel = conclusionPanel;
    controller->mainPanel = worldPanel;
    controller->worldPanel = worldPanel;
    controller->trackListPanel = trackListPanel;
    controller->getPlayerProfileEvent = SharedAssets::Event("getPlayerProfileEvent");
    controller->buttonEnterGameSFX.sfxToPlay = SfxLibrary::Get("enter_game");
    controller->buttonEnterGameSFX.sfxType = SFXManager::SFXType::Game;
    controller->buttonEnterGameSFX.waitToPlay = false;

    engine::GameObject* cacheObject = engine::GameObject::Create("CachePlayerData");
    cacheObject->AddComponent<CachePlayerData>()->trackIdMasterList = LoadMasterList();

    engine::GameObject* musicObject = engine::GameObject::Create("BackgroundMusicManager");
    auto* musicSource = musicObject->AddComponent<engine::AudioSource>();
    musicSource->SetOutputGroup("Music");
    musicSource->SetLoop(true);
    musicObject->AddComponent<BackgroundMusicManager>()->audioSource = musicSource;

    AddVersionLabel(canvas);
    SettingsScreen::Build();

    // Store screenshots of the menu, one per language, on the space key.
    engine::GameObject* shots = engine::GameObject::Create("Screenshots");
    for (SupportedLanguages language : AllSupportedLanguages()) {
        auto* shot = shots->AddComponent<Screenshot>();
        shot->language = language;
        shot->imageName = "menu";
    }

    // The gate with the hint over it, shut from the first frame.
    TransitionGate* gate = TransitionGateTemplate::Build(HudLayout::Shipped());
    gate->gateOpenedEvent = SharedAssets::Event("gateOpenedEvent");
    gate->gateClosedEvent = SharedAssets::Event("gateClosedEvent");
    engine::GameObject* gateCanvas = gate->gameObject().parent();
    TransitionHint* hint = BuildHint(gateCanvas);
    hint->randomHintOnStart = false;  // the gate shows one when it starts
    gate->transitionHint = hint;
    engine::GameObject* progressObject = engine::GameObject::Create("TransitionProgress");
    auto* progress = progressObject->AddComponent<TransitionProgress>();
    progress->transitionObj = gateCanvas;
    progress->menuFinishedLoadingEvent = SharedAssets::Event("menuFinishedLoadingEvent");

    // Wiring: each channel has one listener whose response lists its handlers in order.
    engine::GameObject* channels = engine::GameObject::Create("Channels");
    Listen(channels, "getPlayerProfileEvent")
        ->response.Add(progress, &TransitionProgress::HandleGetPlayerInfoEvent);
    GameEventListener* onLoaded = Listen(channels, "assetLoadedEvent");
    onLoaded->response.Add(progress, &TransitionProgress::HandleAssetLoadedEvent);
    Listen(channels, "openLeaderboardEvent")
        ->response.Add(leaderboardPanel, &LeaderboardPanel::ShowLeaderboard);
    Listen(channels, "openNewsEvent")->response.Add(newsPanel, &NewsPanel::ShowNewsPopup);
    Listen(channels, "gateOpenedEvent")->response.Add(progress, &TransitionProgress::HandleGateOpenedEvent);
    GameEventListener* onReady = Listen(channels, "menuFinishedLoadingEvent");
    onReady->response.Add(gate, &TransitionGate::OpenGate);  // the gate fades its hint and fills its bar
    engine::Ref<WorldPanel> worldRef(worldPanel);
    engine::Ref<MenuUIController> controllerRef(controller);
    // Registered last, so it runs first: the cards exist before the first screen opens.
    onLoaded->response.Add([worldRef] {
        if (WorldPanel* w = worldRef.Get()) w->Populate();
    });
    onReady->response.Add([controllerRef] {
        if (MenuUIController* c = controllerRef.Get()) c->InitializeUponFinishedLoading();
    });
}

}  // namespace scenes
