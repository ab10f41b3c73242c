// The "Intro" scene: the application shell, the loading bar (full after 5 s), then the splash with its
// touch or key prompt; a touch or key passes the version gate into "Menu". Until sign-in exists the
// bar's completion opens the splash directly. Escape closes the topmost popup or asks whether to quit.
#include "core/GameEventListener.h"
#include "core/SharedAssets.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "scenes/templates/UiKit.h"
#include "ui/LaunchLoadingBar.h"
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

    UiKit::VersionLabel(canvas);

    // Wiring: the bar's completion opens the splash (sign-in will come in between).
    engine::GameObject* channels = engine::GameObject::Create("Channels");
    auto* onBar = engine::GameObject::Create("On loadingBarCompletedEvent", channels)
                      ->AddComponent<Quillon::SO::GameEventListener>();
    onBar->gameEvent = Quillon::SO::SharedAssets::Event("loadingBarCompletedEvent");
    onBar->response.Add<MainPanel>(splash, &MainPanel::Open);
}

}  // namespace scenes
