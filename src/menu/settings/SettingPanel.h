// The settings screen: the player's backend id, the settings rows (loaded when the screen starts, each
// change stored as it is made and every row stored again when the screen closes), the key-binding and
// calibration screens, and the links of a guest's account to Facebook, Google or Apple so that the
// progress can later be reached by signing in with that service.
// The keys walk it as a grid (`navigation`): Up and Down from row to row, Left and Right along a row of
// choices or a slider's value, Enter on the control; closing gives the keys back to its opener.
//
// The services' own sign-in dialogues are reached through `SocialIdentity`: each asks the service for a
// proof (Facebook access token, Google server auth code, Apple identity token) and the e-mail address;
// the panel sends the proof to the backend's link call. A service without a source refuses the link.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/LanguageFollower.h"
#include "menu/settings/KeyboardPanel.h"
#include "menu/settings/NavigationGrid.h"
#include "menu/settings/SettingOption.h"

class LoadingPopupPanel;
struct PlayFabError;

// What a service's sign-in dialogue answers.
struct SocialProof {
    bool ok = false;
    std::string proof;      // the token or code the backend verifies
    std::string email;      // the service's e-mail address, when it tells
    std::string userId;     // Apple's user id (kept with the token)
    std::string errorName;  // why not ("Canceled"), when !ok
};
struct SocialIdentity {
    using Answer = std::function<void(const SocialProof&)>;
    using Source = std::function<void(Answer)>;
    Source facebook, google, apple;
    // The sources of this run (the desktop's are set by the application).
    static SocialIdentity& Current();
};

class SettingPanel : public KeyboardPanel {
public:
    std::vector<engine::Ref<SettingOption>> settingOptions;
    engine::Ref<engine::Button> buttonLinkFacebook, buttonLinkGoogle, buttonLinkApple, buttonLogout;
    engine::Ref<engine::Text> playerIdText;
    engine::Ref<MainPanel> keyBindingPanel, calibrationPanel;  // the sub-screens it opens
    bool offerAppleLink = true;                                // per build: the desktop offers it
    // Authored: the screen's controls row by row, for the arrow keys (linked each time it opens).
    NavigationGrid navigation;

    void Start() override;
    void Open() override;
    void Close() override;

    void LinkFacebookAccount();
    void LinkGoogleAccount();
    void LinkAppleAccount();
    void SeekNewMusic();

    // The panel of the running menu, or null; and the way every screen opens it.
    static SettingPanel* Instance();
    static void OpenSettings();
    void OnDestroy() override;
    // Every row shows the stored value again (after another screen stored one).
    void LoadAll();

private:
    void SaveAll();
    void HideAllLinkButtons();
    // "Player ID: …" in the current language.
    void DrawPlayerId();
    void CloseLoading();
    void LinkSucceeded(const std::string& service, int method, const std::string& email);
    void ShowLinkError(const std::string& service, const PlayFabError& error);
    void ShowPopup(const std::string& title, const std::string& text);

    engine::Ref<LoadingPopupPanel> loadingPopup_;
    bool linking_ = false;
    std::string playerId_;
    LanguageFollower language_;
};
