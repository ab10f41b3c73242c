// The intro's last screen: fades in over 1.5 s with its touch or key prompt; a touch of the prompt or
// any key (once, with one click) fades in the fake loading bar, fades the splash out and asks the shell
// to go on to the menu. When the version gate refuses (maintenance, an old build) its popup is shown,
// and closing that popup brings the splash back, so the player can try again or quit.
#pragma once

#include <string>

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/MainPanel.h"

class SFXPlay;

class SplashPanel : public MainPanel {
public:
    // Authored.
    engine::Ref<engine::CanvasGroup> fakeLoadingBarGroup;
    engine::Ref<engine::Button> touchToStartButton, pressAnyKeyButton;
    engine::Ref<SFXPlay> clickSFX;
    std::string storePageUrl;  // opened by the out-of-date popup's close button
    bool pressed = false;      // run time

    void Start() override;
    void Update() override;
    void AnimationInit() override;
    void AnimationIn() override;
    void AnimationOut(std::function<void()> action) override;

    void CloseAndGoToMenu();

private:
    void GoToMenu();
    void ShowGatePopup(bool maintenance);
};
