// The "Intro" scene: the application shell, the loading bar (full after 5 s), then sign-in (the method
// of last time, or the device), the title data with the version gate, a first name when the player has
// none, the content check with its download popup and panel, and only then the splash with its touch
// or key prompt; a touch or key passes the version gate into "Menu". Escape closes the topmost popup or
// asks whether to quit.
#include "backend/AppleSignInManager.h"
#include "backend/AuthenticationManager.h"
#include "backend/PlayFabClient.h"
#include "content/DownloadManager.h"
#include "core/GameEventListener.h"
#include "core/SharedAssets.h"
#include "engine/app/Application.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "scenes/VersionLabel.h"
#include "scenes/StartupContentCheck.h"
#include "scenes/StartupServices.h"
#include "kit/UiKit.h"
#include "ui/DownloadPanel.h"
#include "ui/DownloadProgressDetails.h"
#include "ui/LaunchLoadingBar.h"
#include "ui/LoginPanel.h"
#include "ui/PlatformHide.h"
#include "ui/SFXPlay.h"
#include "ui/SfxLibrary.h"
#include "ui/SplashPanel.h"

namespace scenes {

namespace {

const HudElement& E(const char* name) {
    return UiKit::Layout().Element(name);
}

// The game's name in large red letters over a darker copy of itself.
void Logo(engine::GameObject* parent) {
    HudElement shadow = E("logo");
    shadow.pos = {shadow.pos.x + 8, shadow.pos.y - 8};
    shadow.color = E("logo").ColorOf("shadow", {0, 0, 0, 1});
    UiKit::Label("LogoShadow", parent, shadow, "RIFFLINE");
    UiKit::Label("Logo", parent, E("logo"), "RIFFLINE");
}

void Background(engine::GameObject* canvas) {
    const HudElement& bg = E("screenBackground");
    UiKit::Panel("Background", canvas, {0, 0}, bg.size, bg.color);
    // A red glow rising from the bottom of the stage.
    const engine::Color glow = bg.ColorOf("glow", {0.5f, 0.05f, 0.05f, 0.3f});
    for (int i = 0; i < 8; ++i) {
        const float h = 60.0f + 50.0f * static_cast<float>(i);
        const float fade = 1.0f - static_cast<float>(i) / 8.0f;
        UiKit::Panel("Glow", canvas, {0, -540 + h / 2}, {bg.size.x, h},
                     glow.WithAlpha(glow.a * fade * 0.35f));
    }
}

// The download panel: the progress text over a bar, in a window that opens when the download starts.
DownloadPanel* BuildDownloadPanel(engine::GameObject* canvas) {
    engine::GameObject* object = UiKit::Object("DownloadPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = UiKit::Object("Window", object, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    auto* panel = object->AddComponent<DownloadPanel>();
    panel->window = window;
    HudElement text = E("loadingText");
    text.pos = {0, -300};
    text.size = {1400, 60};
    panel->downloadText = UiKit::Label("DownloadText", window, text);
    HudElement bar = E("launchBar");
    bar.pos = {0, -380};
    panel->image = UiKit::Bar("Bar", window, bar, 0);
    HudElement details = E("version");
    details.pos = {0, -430};
    details.size = {1400, 44};
    details.fontSize = 30;
    auto* progress = object->AddComponent<DownloadProgressDetails>();
    progress->panel = panel;
    progress->detailsText = UiKit::Label("DownloadDetails", window, details);
    window->SetActive(false);
    return panel;
}

// One button per sign-in method, opened when a sign-in fails so that the player can pick another.
LoginPanel* BuildLoginPanel(engine::GameObject* canvas, AuthenticationManager* auth) {
    engine::GameObject* object = UiKit::Object("LoginPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = UiKit::Object("Window", object, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    auto* panel = object->AddComponent<LoginPanel>();
    panel->window = window;
    HudElement button = E("splashPrompt");
    button.size = {520, 84};
    button.fontSize = 36;
    const std::string names[] = {"Guest", "Facebook", "Google", "Apple", "Debug"};
    engine::Ref<engine::Button>* slots[] = {&panel->loginButtonGuest, &panel->loginButtonFacebook,
                                            &panel->loginButtonGoogle, &panel->loginButtonApple,
                                            &panel->loginButtonDebug};
    void (AuthenticationManager::*ops[])() = {
        &AuthenticationManager::LoginMobileDevice, &AuthenticationManager::LoginFacebook,
        &AuthenticationManager::LoginGoogle, &AuthenticationManager::LoginApple,
        &AuthenticationManager::LoginDebug};
    for (int i = 0; i < 5; ++i) {
        const std::string id = "Login" + names[i];
        engine::Button* b =
            UiKit::Button(id.c_str(), window, button, {0, 260.0f - 100.0f * i}, nullptr, names[i]);
        *slots[i] = b;
        engine::Ref<AuthenticationManager> target(auth);
        engine::Ref<LoginPanel> self(panel);
        auto op = ops[i];
        b->onClick.AddListener([target, self, op] {
            if (LoginPanel* p = self.Get()) p->Close();
            if (AuthenticationManager* a = target.Get()) (a->*op)();
        });
    }
    panel->showAppleButton = true;  // the desktop signs in with Apple through the browser
    window->SetActive(false);
    return panel;
}

}  // namespace

void BuildIntro(engine::Scene&) {
    // The shell is created with the first scene; a shell created when one exists never replaces it.
    CreateGameManager();
    UiKit::SceneServices();

    engine::GameObject* canvas = UiKit::Canvas("Canvas", 0);
    Background(canvas);
    Logo(canvas);

    engine::GameObject* barObject = UiKit::Object("LaunchLoadingBar", canvas, {0, 0}, {1920, 1080});
    auto* bar = barObject->AddComponent<LaunchLoadingBar>();
    bar->loadingBarLine = UiKit::Bar("Bar", barObject, E("launchBar"), 0);
    bar->loadingBarCompletedEvent = Quillon::SO::SharedAssets::Event("loadingBarCompletedEvent");

    // The fake bar shown while leaving, outside the splash window (it fades in as the window fades out).
    engine::GameObject* fake = UiKit::Object("FakeLoadingBar", canvas, {0, 0}, {1920, 1080});
    auto* fakeGroup = fake->AddComponent<engine::CanvasGroup>();
    fakeGroup->alpha = 0;
    fakeGroup->blocksRaycasts = false;
    UiKit::Bar("Bar", fake, E("fakeBar"), E("fakeBar").Number("fill", 0.15f));

    engine::GameObject* splashObject = UiKit::Object("SplashPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = UiKit::Object("Window", splashObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    const WordIDs play = WordIDs::PLAY;
    engine::Button* touch =
        UiKit::Button("TouchToStart", window, E("splashPrompt"), E("splashPrompt").pos, &play);
    touch->gameObject().AddComponent<PlatformHide>()->hideStandalone = true;
    engine::Button* key =
        UiKit::Button("PressAnyKey", window, E("splashPrompt"), E("splashPrompt").pos, &play);
    key->gameObject().AddComponent<PlatformHide>()->hideMobile = true;
    window->SetActive(false);
    auto* click = splashObject->AddComponent<SFXPlay>();
    click->sfxToPlay.sfxToPlay = SfxLibrary::Get("click");
    click->sfxToPlay.waitToPlay = false;
    auto* splash = splashObject->AddComponent<SplashPanel>();
    splash->window = window;
    splash->fakeLoadingBarGroup = fakeGroup;
    splash->touchToStartButton = touch;
    splash->pressAnyKeyButton = key;
    splash->clickSFX = click;
    splash->storePageUrl = UiKit::StorePageUrl();
    splash->openSFX.sfxToPlay = SfxLibrary::Get("whoosh");

    AddVersionLabel(canvas);

    // Sign-in, then the content check.
    const StartupServices& services = StartupServices::Get();
    engine::GameObject* signIn = engine::GameObject::Create("AuthenticationManager");
    signIn->AddComponent<AppleSignInManager>();
    auto* auth = signIn->AddComponent<AuthenticationManager>();
    auth->debugLoginId = "debug-" + engine::Application::deviceUniqueIdentifier();
    auth->userAuthenticatedEvent = Quillon::SO::SharedAssets::Event("userAuthenticatedEvent");
    auth->requiresNetwork = !services.serviceOnThisDevice;
    auth->offlineAvailable = services.offlineAvailable;
    auth->storePageUrl = UiKit::StorePageUrl();
    HudElement signedAs = E("version");
    signedAs.pos = {24, 18};
    engine::Text* signInAs = UiKit::Label("SignInAsText", canvas, signedAs);
    auto& signInRect = dynamic_cast<engine::RectTransform&>(signInAs->gameObject().transform());
    signInRect.anchorMin = signInRect.anchorMax = signInRect.pivot = {0, 0};
    signInAs->alignment = engine::TextAlignment::Left;
    auth->signInAsText = signInAs;
    auth->loginPanel = BuildLoginPanel(canvas, auth);

    engine::GameObject* content = engine::GameObject::Create("DownloadManager");
    auto* download = content->AddComponent<DownloadManager>();
    download->downloadPanel = BuildDownloadPanel(canvas);
    download->assetLabels = {"content"};
    download->downloadCompletedEvent = Quillon::SO::SharedAssets::Event("downloadCompletedEvent");
    auto* check = content->AddComponent<StartupContentCheck>();
    check->downloadManager = download;
    check->downloadCompletedEvent = download->downloadCompletedEvent;
    engine::Ref<StartupContentCheck> checkRef(check);
    auth->playOffline = [checkRef] {
        if (StartupContentCheck* c = checkRef.Get()) c->BeginOffline();
    };

    // Wiring: bar full → sign-in → content → splash. Without a configured backend (an offline run) the
    // bar leads straight to the content check.
    engine::GameObject* channels = engine::GameObject::Create("Channels");
    auto listen = [channels](const char* name) {
        auto* l = engine::GameObject::Create((std::string("On ") + name).c_str(), channels)
                      ->AddComponent<Quillon::SO::GameEventListener>();
        l->gameEvent = Quillon::SO::SharedAssets::Event(name);
        return l;
    };
    if (PlayFabClient::IsConfigured())
        listen("loadingBarCompletedEvent")
            ->response.Add<AuthenticationManager>(auth, &AuthenticationManager::Initialize);
    else
        listen("loadingBarCompletedEvent")
            ->response.Add<StartupContentCheck>(check, &StartupContentCheck::Begin);
    listen("userAuthenticatedEvent")->response.Add<StartupContentCheck>(check, &StartupContentCheck::Begin);
    listen("downloadCompletedEvent")->response.Add<MainPanel>(splash, &MainPanel::Open);
}

}  // namespace scenes
