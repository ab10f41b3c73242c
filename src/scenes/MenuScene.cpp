// The "Menu" scene: it opens behind the closed gate with a random loading hint while the menu
// controller asks for the player's profile, level and wallet, the player data cache mirrors prices,
// ownership and best results, and the asset loader loads the catalog. When profile and catalog have both
// arrived the world cards are built and the doors open on the first screen: the world list (with the
// default music) on a fresh arrival, the results after a finished play, the played world's track list
// after a play that was left. The top bar stays over every screen; its settings button raises
// "openSettingsEvent", which opens the settings screen, and its news button "openNewsEvent", which opens
// the news; its shop button (and a track list's bundle button) raises "openShopEvent", which opens the
// shop, and its free-gems button plays a rewarded video for the daily gems. The track list's leaderboard
// button raises "openLeaderboardEvent": the selected track's board. Escape closes the topmost popup or
// asks whether to quit; the space key takes store screenshots of the menu in every language.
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
#include "core/ValueReference.h"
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
#include "menu/PracticeScreen.h"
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
#include "scenes/templates/StoreTemplates.h"
#include "scenes/templates/TransitionGateTemplate.h"
#include "social/LeaderboardPanel.h"
#include "social/NewsPanel.h"
#include "store/AdScript.h"
#include "store/BundleShop.h"
#include "store/DailyRewardManager.h"
#include "store/FreeGemsButtonPanel.h"
#include "store/ShopPanel.h"
#include "store/ShopTabs.h"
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

// The rewarded videos' settings and outcome channels.
AdScript* BuildAds() {
    auto* ads = engine::GameObject::Create("AdScript")->AddComponent<AdScript>();
    ads->interstitialAdShownEvent = SharedAssets::Event("interstitialAdShownEvent");
    ads->interstitialNotReadyEvent = SharedAssets::Event("interstitialNotReadyEvent");
    ads->rewardedVideoShownEvent = SharedAssets::Event("rewardedVideoShownEvent");
    ads->rewardedVideoErrorEvent = SharedAssets::Event("rewardedVideoErrorEvent");
    ads->rewardedVideoNotReadyEvent = SharedAssets::Event("rewardedVideoNotReadyEvent");
    ads->debugMode = GameManager::Instance() && GameManager::Instance()->isDebug;
    return ads;
}

// The shop opens on its bundle tab, freshly loaded; a purchase or a claim refreshes the wallet, the
// bundle tab and the open track list (locks and the deal button); the wallet's ticket count reaches the
// free-gems button; a video watched to the end claims the gems, a broken or missing one says so.
void WireStore(engine::GameObject* channels, const StoreTemplates::Shop& shop, FreeGemsButtonPanel* freeGems,
               MenuUIController* controller, TrackListPanel* trackList) {
    engine::Ref<ShopPanel> panel(shop.panel);
    engine::Ref<ShopTabs> tabs(shop.tabs);
    engine::Ref<BundleShop> bundles(shop.bundleShop);
    engine::Ref<MenuUIController> menu(controller);
    engine::Ref<TrackListPanel> list(trackList);
    engine::Ref<FreeGemsButtonPanel> gems(freeGems);
    Listen(channels, "openShopEvent")->response.Add([panel, tabs, bundles] {
        if (ShopPanel* p = panel.Get()) p->Open();
        if (ShopTabs* t = tabs.Get()) t->ShowTab(StoreTemplates::BUNDLE_TAB);
        if (BundleShop* b = bundles.Get()) b->LoadStoreItems();
    });
    auto refreshWallet = [menu] {
        if (MenuUIController* c = menu.Get()) c->UpdateUserInventory();
    };
    GameEventListener* onPurchase = Listen(channels, "successPurchaseEvent");
    onPurchase->response.Add(refreshWallet);
    onPurchase->response.Add([bundles, panel] {
        ShopPanel* p = panel.Get();
        if (BundleShop* b = bundles.Get(); b && p && p->Window() && p->Window()->activeSelf())
            b->LoadStoreItems();
    });
    onPurchase->response.Add([list] {
        TrackListPanel* l = list.Get();
        if (l && l->world && l->Window() && l->Window()->activeSelf()) l->Populate(l->world);
    });
    Listen(channels, "gemsGrantedEvent")->response.Add(refreshWallet);
    std::shared_ptr<Quillon::SO::IntAsset> tickets = SharedAssets::Int("freeGemTicket");
    Listen(channels, "walletUpdatedEvent")->response.Add([gems, tickets] {
        if (FreeGemsButtonPanel* g = gems.Get()) g->UpdateFreeGemTicketCount(tickets->value);
    });
    Listen(channels, "rewardedVideoShownEvent")
        ->response.Add(freeGems, &FreeGemsButtonPanel::RequestFreeGemFromPlayFab);
    Listen(channels, "rewardedVideoErrorEvent")
        ->response.Add(freeGems, &FreeGemsButtonPanel::HandleRewardedVideoErrorEvent);
    // No video to watch is a reward that cannot be had now: the player hears why, as for a broken one.
    Listen(channels, "rewardedVideoNotReadyEvent")
        ->response.Add(freeGems, &FreeGemsButtonPanel::HandleRewardedVideoErrorEvent);
}

}  // namespace

void BuildMenu(engine::Scene&) {
    // A replay is watched only from the play that asked for it, never by a later one.
    Vellum::Music::ReplayWatch::Take();
    // The popups of the later layers are theirs: the stats popup of the leaderboard rows (the social
    // screens) and the bundle offer (the store).
    PopupSpawner* spawner = UiKit::SceneServices();
    spawner->playerStatsPopupTemplate = SocialTemplates::PlayerStatsPopupTemplate();
    spawner->bundlePopupTemplate = StoreTemplates::BundlePopupTemplate();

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
    StoreTemplates::Shop shop = StoreTemplates::BuildShop(canvas);
    TopBarPanel* topBar = MenuTemplates::BuildTopBar(canvas);
    std::shared_ptr<GameEvent> settingsEvent = SharedAssets::Event("openSettingsEvent");
    topBar->buttonSetting->onClick.AddListener([settingsEvent] { settingsEvent->Raise(); });
    std::shared_ptr<GameEvent> openShopEvent = SharedAssets::Event("openShopEvent");
    FreeGemsButtonPanel* freeGems = StoreTemplates::BuildTopBarButtons(&topBar->gameObject(), openShopEvent);
    if (engine::Button* deal = trackListPanel->activeDealButton.Get())
        deal->onClick.AddListener([openShopEvent] { openShopEvent->Raise(); });
    AdScript* adScript = BuildAds();
    freeGems->adScript = adScript;
    freeGems->gemsGrantedEvent = SharedAssets::Event("gemsGrantedEvent");
    engine::GameObject* rewardObject = engine::GameObject::Create("DailyRewardManager");
    auto* dailyReward = rewardObject->AddComponent<DailyRewardManager>();
    dailyReward->freeGemTicket = Quillon::SO::IntReference(SharedAssets::Int("freeGemTicket"));
    dailyReward->gemsGrantedEvent = freeGems->gemsGrantedEvent;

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
    controller->freeGemTicket = SharedAssets::Int("freeGemTicket");
    controller->walletUpdatedEvent = SharedAssets::Event("walletUpdatedEvent");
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
    PracticeScreen::Build();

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
    WireStore(channels, shop, freeGems, controller, trackListPanel);
}

}  // namespace scenes
