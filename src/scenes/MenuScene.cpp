// The "Menu" scene: it opens behind the closed gate with a random loading hint; the player's profile
// (GetPlayerProfile) and the catalog (the asset loader) are asked for, and when both have arrived the
// doors open onto the main panel. Until the menu screens exist the main panel lists the catalog's
// tracks, one button each, so a track can always be played. Escape closes the topmost popup or asks
// whether to quit; the space key takes store screenshots of the menu in every language.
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
#include "core/AssetPaths.h"
#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "menu/settings/SettingsScreen.h"
#include "records/HintList.h"
#include "records/Track.h"
#include "scenes/Scenes.h"
#include "scenes/templates/HudLayout.h"
#include "scenes/templates/TransitionGateTemplate.h"
#include "scenes/templates/UiKit.h"
#include "ui/MainPanel.h"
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

// Asks for the player's profile when it starts and raises getPlayerProfileEvent when it has arrived.
class PlayerProfileRequest : public engine::Component {
public:
    std::shared_ptr<GameEvent> getPlayerProfileEvent;

    void Start() override {
        if (!PlayFabClient::IsConfigured() || !PlayFabClient::IsSignedIn()) {
            engine::Log::Warning(
                "GetPlayerProfile: no signed-in backend; the menu goes on without a profile");
            Arrived();
            return;
        }
        engine::Ref<PlayerProfileRequest> self(this);
        BackendAPI::GetPlayerProfile(
            [self](const PlayFabResult&) {
                engine::Log::Info("GetPlayerProfile: Success");
                if (PlayerProfileRequest* r = self.Get()) r->Arrived();
            },
            [self](const PlayFabError& error) {
                engine::Log::Info("GetPlayerProfile: Error");
                engine::Log::Error(error.GenerateErrorReport());
                // The menu works without the profile; waiting for it would keep the doors shut for good.
                if (PlayerProfileRequest* r = self.Get()) r->Arrived();
            });
    }

private:
    void Arrived() {
        if (getPlayerProfileEvent) getPlayerProfileEvent->Raise();
    }
};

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

// The main panel's stand-in content: one button per track of the catalog (title and artist); a click
// selects the track and starts the game.
class TrackPlayList : public engine::Component {
public:
    engine::Ref<engine::GameObject> content;
    SFX buttonEnterGameSFX;
    size_t maxTracks = 6;

    void Populate() {
        engine::GameObject* parent = content.Get();
        AssetLoader* loader = AssetLoader::Instance();
        if (populated_ || !parent || !loader) return;
        populated_ = true;
        const auto tracks = loader->LoadedTracks();
        if (!tracks) return;
        const HudElement& style = E("trackButton");
        const float step = style.Number("step", 90);
        for (size_t i = 0; i < std::min(maxTracks, tracks->size()); ++i) {
            const std::shared_ptr<const Track> track = (*tracks)[i];
            const std::string caption =
                track->artist.empty() ? track->title : track->title + "  —  " + track->artist;
            engine::Button* button =
                UiKit::Button("TrackButton", parent, style,
                              {style.pos.x, style.pos.y - step * static_cast<float>(i)}, nullptr, caption);
            engine::Ref<TrackPlayList> self(this);
            button->onClick.AddListener([self, track] {
                TrackPlayList* list = self.Get();
                GameManager* shell = GameManager::Instance();
                if (!list || !shell || list->leaving_) return;
                list->leaving_ = true;
                list->buttonEnterGameSFX.PlaySFX();
                shell->selectedTrack = track;
                shell->GameScene();
            });
        }
    }

private:
    bool populated_ = false;
    bool leaving_ = false;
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
    UiKit::SceneServices();

    engine::GameObject* canvas = UiKit::Canvas("Canvas", 0);
    const HudElement& bg = E("screenBackground");
    UiKit::Panel("Background", canvas, {0, 0}, bg.size, bg.color);

    // The main panel: hidden until the doors open.
    engine::GameObject* panelObject = UiKit::Object("MainPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = UiKit::Object("Window", panelObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    UiKit::Label("Title", window, E("menuTitle"), "RIFFLINE");
    UiKit::LocalizedLabel("Heading", window, E("menuHeading"), WordIDs::PLAY);
    auto* list = panelObject->AddComponent<TrackPlayList>();
    list->content = UiKit::Object("TrackList", window, {0, 0}, {1920, 1080});
    list->buttonEnterGameSFX.sfxToPlay = SfxLibrary::Get("enter_game");
    list->buttonEnterGameSFX.sfxType = SFXManager::SFXType::Game;
    list->buttonEnterGameSFX.waitToPlay = false;
    auto* mainPanel = panelObject->AddComponent<MainPanel>();
    mainPanel->window = window;
    mainPanel->openSFX.sfxToPlay = SfxLibrary::Get("open");
    window->SetActive(false);
    UiKit::VersionLabel(canvas);
    SettingsScreen::OpenButton(window);  // the top bar's settings button will take its place
    SettingsScreen::Build();

    // Store screenshots of the menu, one per language, on the space key.
    engine::GameObject* shots = engine::GameObject::Create("Screenshots");
    for (SupportedLanguages language : AllSupportedLanguages()) {
        auto* shot = shots->AddComponent<Screenshot>();
        shot->language = language;
        shot->imageName = "menu";
    }

    // The catalog and the profile.
    engine::GameObject* loaderObject = engine::GameObject::Create("AssetLoader");
    auto* loader = loaderObject->AddComponent<AssetLoader>();
    loader->assetLoadedEvent = SharedAssets::Event("assetLoadedEvent");
    loaderObject->AddComponent<CatalogFallback>()->assetLoadedEvent = loader->assetLoadedEvent;
    engine::GameObject* profileObject = engine::GameObject::Create("PlayerProfile");
    profileObject->AddComponent<PlayerProfileRequest>()->getPlayerProfileEvent =
        SharedAssets::Event("getPlayerProfileEvent");

    // The gate with the hint over it, shut from the first frame.
    TransitionGate* gate = TransitionGateTemplate::Build(HudLayout::Shipped());
    gate->gateOpenedEvent = SharedAssets::Event("gateOpenedEvent");
    gate->gateClosedEvent = SharedAssets::Event("gateClosedEvent");
    engine::GameObject* gateCanvas = gate->gameObject().parent();
    TransitionHint* hint = BuildHint(gateCanvas);
    engine::GameObject* progressObject = engine::GameObject::Create("TransitionProgress");
    auto* progress = progressObject->AddComponent<TransitionProgress>();
    progress->transitionObj = gateCanvas;
    progress->menuFinishedLoadingEvent = SharedAssets::Event("menuFinishedLoadingEvent");

    // Wiring: each channel has one listener whose response lists its handlers in order.
    engine::GameObject* channels = engine::GameObject::Create("Channels");
    Listen(channels, "getPlayerProfileEvent")
        ->response.Add(progress, &TransitionProgress::HandleGetPlayerInfoEvent);
    Listen(channels, "assetLoadedEvent")->response.Add(progress, &TransitionProgress::HandleAssetLoadedEvent);
    Listen(channels, "gateOpenedEvent")->response.Add(progress, &TransitionProgress::HandleGateOpenedEvent);
    GameEventListener* onReady = Listen(channels, "menuFinishedLoadingEvent");
    onReady->response.Add(gate, &TransitionGate::OpenGate);
    engine::Ref<TransitionHint> hintRef(hint);
    onReady->response.Add([hintRef] {
        if (TransitionHint* h = hintRef.Get()) h->StartTransition(0);
    });
    engine::Ref<MainPanel> panelRef(mainPanel);
    engine::Ref<TrackPlayList> listRef(list);
    onReady->response.Add([panelRef, listRef] {
        MainPanel* panel = panelRef.Get();
        if (!panel || (panel->Window() && panel->Window()->activeSelf())) return;
        if (TrackPlayList* l = listRef.Get()) l->Populate();
        panel->Open();
    });
}

}  // namespace scenes
