#include "ui/SplashPanel.h"

#include "core/GameManager.h"
#include "engine/ui/UiTweens.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Tween.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SFXPlay.h"
#include "ui/SimplePopupPanel.h"

void SplashPanel::Start() {
    engine::Ref<SplashPanel> self(this);
    for (const auto& button : {touchToStartButton, pressAnyKeyButton})
        if (engine::Button* b = button.Get())
            b->onClick.AddListener([self] {
                if (SplashPanel* s = self.Get()) s->CloseAndGoToMenu();
            });
}

void SplashPanel::Update() {
    engine::GameObject* w = window.Get();
    if (!w || !w->activeInHierarchy()) return;
    // Escape belongs to the quit prompt, and keys typed while a popup is open belong to it.
    engine::InputSystem& input = engine::InputSystem::Get();
    if (!input.anyKeyDown() || input.GetKeyDown(engine::Key::ESCAPE)) return;
    if (PopupSpawner* spawner = PopupSpawner::Instance(); spawner && spawner->Topmost()) return;
    CloseAndGoToMenu();
}

void SplashPanel::AnimationInit() {
    if (engine::CanvasGroup* group = WindowGroup()) group->alpha = 0;
}

void SplashPanel::AnimationIn() {
    FadeWindow(1, 1.5f);
}

void SplashPanel::AnimationOut(std::function<void()> action) {
    if (engine::CanvasGroup* bar = fakeLoadingBarGroup.Get()) {
        engine::tween::Fade(bar, 1.0f, 1.25f);
    }
    FadeWindow(0, 1.5f, std::move(action));
}

void SplashPanel::CloseAndGoToMenu() {
    if (pressed) return;
    pressed = true;
    if (SFXPlay* click = clickSFX.Get()) click->Play();
    engine::Ref<SplashPanel> self(this);
    AnimationOut([self] {
        if (SplashPanel* s = self.Get()) s->GoToMenu();
    });
}

void SplashPanel::GoToMenu() {
    if (engine::GameObject* w = window.Get()) w->SetActive(false);
    GameManager* shell = GameManager::Instance();
    if (!shell) {
        engine::Log::Error("SplashPanel: no application shell to go on to the menu");
        return;
    }
    shell->IntroToMenu();
    if (shell->isMaintenance)
        ShowGatePopup(true);
    else if (shell->isOldVersion)
        ShowGatePopup(false);
}

void SplashPanel::ShowGatePopup(bool maintenance) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    SimplePopupPanel* popup = spawner->SpawnSimplePopup();
    if (engine::Text* title = popup->titleText.Get()) title->text = Localization::GetText(WordIDs::ALERT);
    if (engine::Text* content = popup->contentText.Get())
        content->text =
            Localization::GetText(maintenance ? WordIDs::TOOLTIP_MAINTENANCE : WordIDs::TOOLTIP_OLD_VERSION);
    engine::Ref<SplashPanel> self(this);
    const std::string url = storePageUrl;
    if (engine::Button* close = popup->buttonClose.Get())
        close->onClick.AddListener([self, maintenance, url] {
            if (!maintenance) engine::Application::OpenURL(url);
            // Back to the splash: the player may try again (the gate is asked anew) or quit with Escape.
            if (SplashPanel* s = self.Get()) {
                s->pressed = false;
                if (engine::CanvasGroup* bar = s->fakeLoadingBarGroup.Get()) bar->alpha = 0;
                s->Open();
            }
        });
}
