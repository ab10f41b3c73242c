// The start-up sign-in of the game. Initialize (run when the intro's loading bar is full) signs the
// player in with the method stored last time — the device when there is none — then reads the title
// data (TitleDataHandler: the save-store copy and the version gate), asks for a display name when the
// player has none yet, and raises userAuthenticatedEvent. A social method (Facebook, Google, Apple)
// gets its proof from the identity client and hands it to the title service, which verifies it.
// Failures close the waiting popup and say what failed; a service that cannot be reached offers to
// retry and, when `offlineAvailable` says so, to play offline.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "backend/BackendAPI.h"
#include "core/GameEvent.h"
#include "core/LoginMethod.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class Text;
}
class LoadingPopupPanel;
class MainPanel;

class AuthenticationManager : public engine::Component {
public:
    enum class Stage { IDLE, SIGNING_IN, TITLE_DATA, NAMING, AUTHENTICATED, STOPPED, OFFLINE };

    // Authored.
    std::string debugLoginId;
    engine::Ref<LoadingPopupPanel> loadingPopupPanel;
    engine::Ref<LoadingPopupPanel> waitPopupPanel;
    std::string firstTimeLoginEmail;
    engine::Ref<engine::Text> signInAsText;
    std::shared_ptr<Quillon::SO::GameEvent> userAuthenticatedEvent;
    engine::Ref<MainPanel> loginPanel;       // opened when a sign-in fails, so another method can be picked
    bool requiresNetwork = false;            // false when the title service runs on this device
    std::function<bool()> offlineAvailable;  // something playable is on the device
    std::function<void()> playOffline;       // goes on without the service
    std::string storePageUrl;                // the old-version popup's target

    static AuthenticationManager* Instance();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize();
    void LoginDebug();
    void LoginMobileDevice();
    void LoginFacebook();
    void LoginGoogle();
    void LoginApple();
    void LoginSteam();
    void GetTitleData();
    // Gives up a social sign-in whose browser step never came back (the player closed the page).
    void CancelSocialSignIn();

    static constexpr float SOCIAL_SIGN_IN_SECONDS = 180;

    Stage stage() const { return stage_; }

private:
    void AutomaticSignIn();
    void BeginWait();
    void CloseWait();
    void OnLoginSuccess(LoginMethod method, const LoginResult& result);
    void OnLoginFailure(const PlayFabError& error);
    void OnServiceFailed(const std::string& what);
    void ResolveNewPlayer(const LoginResult& result);
    void OnTitleData(const PlayFabResult& result);
    void ShowGatePopup(bool maintenance);
    void CheckDisplayName();
    void AskForName();
    void FinishSignIn();
    void ShowUnreachable();
    void ShowError(const std::string& text);
    void AppleWithCredential(const std::string& userId, const std::string& token, const std::string& email);
    void AppleQuick();
    void AppleFirstTime();

    BackendAPI::LoginCallback SuccessFor(LoginMethod method);
    BackendAPI::ErrorCallback Failure();

    Stage stage_ = Stage::IDLE;
    std::string playFabId_;
};
