// The panel with one button per sign-in method; the scene binds each button to the matching sign-in
// operation (guest = the device). The Apple and debug buttons are hidden when it starts; the others
// stay as authored.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "ui/MainPanel.h"

class LoginPanel : public MainPanel {
public:
    engine::Ref<engine::Button> loginButtonDebug, loginButtonGuest, loginButtonGoogle, loginButtonApple,
        loginButtonFacebook;
    bool showAppleButton = false;  // authored per build: the desktop offers Sign in with Apple

    void Start() override;
};
