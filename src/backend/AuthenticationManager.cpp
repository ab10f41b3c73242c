#include "backend/AuthenticationManager.h"

#include "backend/AppleSignInManager.h"
#include "backend/FacebookGetUserInfo.h"
#include "backend/IdentityClient.h"
#include "backend/PendingResults.h"
#include "backend/TitleDataHandler.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/NetworkReachability.h"
#include "engine/routine/Invoke.h"
#include "engine/runtime/GameObject.h"
#include "engine/save/CredentialStore.h"
#include "engine/save/SaveStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/LocalizedText.h"
#include "ui/MainPanel.h"
#include "ui/PopupSpawner.h"
#include "ui/RenamePopupPanel.h"
#include "ui/ServiceUnreachablePopup.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"

ENGINE_INVOKABLE(AuthenticationManager, LoginDebug);
ENGINE_INVOKABLE(AuthenticationManager, LoginMobileDevice);
ENGINE_INVOKABLE(AuthenticationManager, LoginFacebook);
ENGINE_INVOKABLE(AuthenticationManager, LoginGoogle);
ENGINE_INVOKABLE(AuthenticationManager, LoginApple);
ENGINE_INVOKABLE(AuthenticationManager, CancelSocialSignIn);

namespace {

AuthenticationManager* instance = nullptr;

std::string Key(PersistIdentifier id) {
    return std::string(ToKey(id));
}

std::string Format(const std::string& pattern, std::initializer_list<std::string> values) {
    std::string out = pattern;
    int i = 0;
    for (const std::string& v : values) {
        const std::string slot = "{" + std::to_string(i++) + "}";
        if (size_t at = out.find(slot); at != std::string::npos) out.replace(at, slot.size(), v);
    }
    return out;
}

}  // namespace

AuthenticationManager* AuthenticationManager::Instance() {
    return instance;
}

void AuthenticationManager::Awake() {
    if (!instance) instance = this;
}

void AuthenticationManager::Start() {
    if (engine::Text* t = signInAsText.Get()) t->gameObject().SetActive(false);
}

void AuthenticationManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AuthenticationManager::Initialize() {
    if (stage_ == Stage::SIGNING_IN || stage_ == Stage::TITLE_DATA) return;  // one sequence at a time
    if (requiresNetwork && !engine::NetworkReachability::IsReachable()) {
        engine::Log::Warning("No network: sign-in waits for the player to try again");
        ShowUnreachable();
        return;
    }
    AutomaticSignIn();
}

void AuthenticationManager::AutomaticSignIn() {
    const LoginMethod method =
        SaveData::Store().LoadEnum(Key(PersistIdentifier::LOGIN_METHOD), LoginMethod::NO_METHOD);
    stage_ = Stage::SIGNING_IN;
    if (PopupSpawner* spawner = PopupSpawner::Instance())
        loadingPopupPanel = spawner->SpawnMiniLoadingPopup();
    const char* operation = "LoginMobileDevice";  // no method yet, Steam without Steam: the guest account
    switch (method) {
        case LoginMethod::DEBUG:
            operation = "LoginDebug";
            break;
        case LoginMethod::FACEBOOK:
            operation = "LoginFacebook";
            break;
        case LoginMethod::GOOGLE:
            operation = "LoginGoogle";
            break;
        case LoginMethod::APPLE:
            operation = "LoginApple";
            break;
        default:
            break;
    }
    engine::Invoke(this, operation, 1.0f);
}

void AuthenticationManager::BeginWait() {
    stage_ = Stage::SIGNING_IN;
    if (LoadingPopupPanel* p = loadingPopupPanel.Get()) p->Close();
    loadingPopupPanel.Reset();
    if (waitPopupPanel) return;  // a retry keeps the popup it has
    if (PopupSpawner* spawner = PopupSpawner::Instance()) {
        LoadingPopupPanel* wait = spawner->SpawnLoadingPopup();
        if (engine::Text* t = wait->contentText.Get()) t->text = Localization::GetText(WordIDs::LOGGING_IN);
        waitPopupPanel = wait;
    }
}

void AuthenticationManager::CloseWait() {
    if (LoadingPopupPanel* p = loadingPopupPanel.Get()) p->Close();
    loadingPopupPanel.Reset();
    if (LoadingPopupPanel* p = waitPopupPanel.Get()) p->Close();
    waitPopupPanel.Reset();
}

BackendAPI::LoginCallback AuthenticationManager::SuccessFor(LoginMethod method) {
    engine::Ref<AuthenticationManager> self(this);
    return [self, method](const LoginResult& r) {
        if (AuthenticationManager* m = self.Get()) m->OnLoginSuccess(method, r);
    };
}

BackendAPI::ErrorCallback AuthenticationManager::Failure() {
    engine::Ref<AuthenticationManager> self(this);
    return [self](const PlayFabError& e) {
        if (AuthenticationManager* m = self.Get()) m->OnLoginFailure(e);
    };
}

void AuthenticationManager::LoginDebug() {
    BeginWait();
    BackendAPI::LoginDebug(debugLoginId, SuccessFor(LoginMethod::DEBUG), Failure());
}

void AuthenticationManager::LoginMobileDevice() {
    BeginWait();
    BackendAPI::LoginWithMobileDevice(SuccessFor(LoginMethod::DEVICE), Failure());
}

void AuthenticationManager::LoginFacebook() {
    BeginWait();
    IdentityClient* client = IdentityClient::Current();
    if (!client) {
        OnServiceFailed(Localization::GetText(WordIDs::TOOLTIP_SERVICE_FACEBOOK_FAILED));
        return;
    }
    engine::Ref<AuthenticationManager> self(this);
    engine::CancelInvoke(this, "CancelSocialSignIn");
    engine::Invoke(this, "CancelSocialSignIn", SOCIAL_SIGN_IN_SECONDS);
    client->SignIn(IdentityProvider::FACEBOOK, [self](const IdentityClient::Answer& a) {
        AuthenticationManager* m = self.Get();
        if (!m) return;
        engine::CancelInvoke(m, "CancelSocialSignIn");
        if (!a.proof) {
            // Cancelled or refused by Facebook: nothing would follow, so the wait ends here.
            engine::Log::Warning("Facebook sign-in did not complete: " + a.error);
            m->OnServiceFailed(Localization::GetText(WordIDs::TOOLTIP_SERVICE_FACEBOOK_FAILED));
            return;
        }
        const std::string token = *a.proof;
        FacebookGetUserInfo::Run(token, [self, token](const nlohmann::json& graph) {
            AuthenticationManager* manager = self.Get();
            if (!manager) return;
            engine::Log::Info("Facebook user info: " + graph.dump());
            if (graph.contains("email") && graph["email"].is_string())
                manager->firstTimeLoginEmail = graph["email"];
            BackendAPI::LoginWithFacebook(token, manager->SuccessFor(LoginMethod::FACEBOOK),
                                          manager->Failure());
        });
    });
}

void AuthenticationManager::LoginGoogle() {
    BeginWait();
    IdentityClient* client = IdentityClient::Current();
    engine::Ref<AuthenticationManager> self(this);
    auto failed = [self] {
        engine::Log::Error("Error: Google Play Services Login unsucessful");
        if (AuthenticationManager* m = self.Get())
            m->OnServiceFailed(Localization::GetText(WordIDs::TOOLTIP_SERVICE_GOOGLE_FAILED));
    };
    if (!client) {
        failed();
        return;
    }
    engine::CancelInvoke(this, "CancelSocialSignIn");
    engine::Invoke(this, "CancelSocialSignIn", SOCIAL_SIGN_IN_SECONDS);
    client->SignIn(IdentityProvider::GOOGLE, [self, failed](const IdentityClient::Answer& a) {
        AuthenticationManager* m = self.Get();
        if (!m) return;
        engine::CancelInvoke(m, "CancelSocialSignIn");
        if (!a.proof) {
            failed();
            return;
        }
        m->firstTimeLoginEmail = a.email;
        BackendAPI::LoginWithGoogle(*a.proof, m->SuccessFor(LoginMethod::GOOGLE), m->Failure());
    });
}

void AuthenticationManager::LoginApple() {
    BeginWait();
    AppleSignInManager* apple = AppleSignInManager::Instance();
    if (!apple) {
        OnServiceFailed(Localization::GetText(WordIDs::TOOLTIP_SERVICE_APPLE_FAILED));
        return;
    }
    const std::string userId = SaveData::Store().LoadString(AppleSignInManager::userIdKey, "");
    if (userId.empty()) {
        AppleQuick();
        return;
    }
    engine::Ref<AuthenticationManager> self(this);
    apple->CheckCredentialStatus(
        userId,
        [self, userId](AppleSignInManager::CredentialState state) {
            AuthenticationManager* m = self.Get();
            if (!m) return;
            using S = AppleSignInManager::CredentialState;
            if (state == S::Authorized) {
                const std::string token =
                    SaveData::Credentials().Load(AppleSignInManager::identityTokenKey, "");
                if (!token.empty()) {
                    BackendAPI::LoginWithApple(token, m->SuccessFor(LoginMethod::APPLE), m->Failure());
                    return;
                }
                m->AppleQuick();
            } else if (state == S::Transferred) {
                // The account moved to another team: nothing follows, so the wait ends with a message.
                engine::Log::Warning("Apple credential state: Transferred");
                m->OnServiceFailed(Localization::GetText(WordIDs::TOOLTIP_SERVICE_APPLE_FAILED));
            } else {
                m->AppleQuick();
            }
        },
        [self](const AppleSignInManager::Error& e) {
            engine::Log::Warning(std::string("Apple can't get credential state (") +
                                 AppleSignInManager::ErrorCodeName(e.code) + ") " + e.text);
            if (AuthenticationManager* m = self.Get()) m->AppleQuick();
        });
}

void AuthenticationManager::AppleWithCredential(const std::string& userId, const std::string& token,
                                                const std::string& email) {
    AppleSignInManager::Keep({userId, token, email});
    if (!email.empty()) firstTimeLoginEmail = email;
    BackendAPI::LoginWithApple(token, SuccessFor(LoginMethod::APPLE), Failure());
}

void AuthenticationManager::AppleQuick() {
    engine::Ref<AuthenticationManager> self(this);
    AppleSignInManager::Instance()->QuickLogin(
        [self](const AppleSignInManager::Credential& c) {
            if (AuthenticationManager* m = self.Get()) m->AppleWithCredential(c.userId, c.identityToken, "");
        },
        [self](const AppleSignInManager::Error& e) {
            engine::Log::Info(std::string("Apple can't Quick Sign In (") +
                              AppleSignInManager::ErrorCodeName(e.code) + ") " + e.text);
            if (AuthenticationManager* m = self.Get()) m->AppleFirstTime();
        });
}

void AuthenticationManager::AppleFirstTime() {
    AppleSignInManager* apple = AppleSignInManager::Instance();
    if (!apple) return;
    engine::Ref<AuthenticationManager> self(this);
    engine::CancelInvoke(this, "CancelSocialSignIn");
    engine::Invoke(this, "CancelSocialSignIn", SOCIAL_SIGN_IN_SECONDS);
    apple->SignInWithApple(
        [self](const AppleSignInManager::Credential& c) {
            AuthenticationManager* m = self.Get();
            if (!m) return;
            engine::CancelInvoke(m, "CancelSocialSignIn");
            m->AppleWithCredential(c.userId, c.identityToken, c.email);
        },
        [self](const AppleSignInManager::Error& e) {
            engine::Log::Error(std::string("Error: Apple First Time Sign In (") +
                               AppleSignInManager::ErrorCodeName(e.code) + ") " + e.text);
            AuthenticationManager* m = self.Get();
            if (!m) return;
            engine::CancelInvoke(m, "CancelSocialSignIn");
            m->OnServiceFailed(
                Format("{0} ({1}): {2}",
                       {Localization::GetText(WordIDs::ERROR), std::to_string(static_cast<int>(e.code)),
                        Localization::GetText(WordIDs::TOOLTIP_SERVICE_APPLE_FAILED)}));
        });
}

void AuthenticationManager::CancelSocialSignIn() {
    if (IdentityClient* client = IdentityClient::Current()) client->Cancel();  // answers as cancelled
}

void AuthenticationManager::LoginSteam() {
    // There is no Steam client on this build: the guest account keeps the player going.
    LoginMobileDevice();
}

void AuthenticationManager::OnLoginSuccess(LoginMethod method, const LoginResult& result) {
    engine::SaveStore& store = SaveData::Store();
    store.SaveEnum(Key(PersistIdentifier::LOGIN_METHOD), method);
    store.SaveString(Key(PersistIdentifier::PLAYFAB_ID), result.PlayFabId);
    playFabId_ = result.PlayFabId;
    engine::Log::Info("PlayfabId: " + result.PlayFabId);
    engine::Log::Info("Login Success");
    if (engine::Text* t = signInAsText.Get()) t->text = "Sign in as:" + result.PlayFabId;
    PendingResults::SubmitAll();  // plays that ended without the service
    if (result.NewlyCreated) ResolveNewPlayer(result);
    GetTitleData();
}

void AuthenticationManager::ResolveNewPlayer(const LoginResult& result) {
    const LoginMethod method =
        SaveData::Store().LoadEnum(Key(PersistIdentifier::LOGIN_METHOD), LoginMethod::DEVICE);
    const bool completes = method != LoginMethod::DEVICE && method != LoginMethod::STEAM;
    const std::string email = firstTimeLoginEmail;
    // The generated name; the player's own is asked for once title data has been read.
    BackendAPI::UpdateUserTitleDisplayName(
        "User" + result.PlayFabId,
        [completes, email](const PlayFabResult& r) {
            engine::Log::Info("The player's display name is now: " +
                              r.data.value("DisplayName", std::string()));
            if (!completes) return;
            BackendAPI::AddOrUpdateContactEmail(
                email,
                [](const PlayFabResult&) {
                    engine::Log::Info("PlayFab: Successfully adding email to PlayFab account");
                },
                [](const PlayFabError& e) {
                    engine::Log::Error("PlayFab Error: AddOrUpdateContactEmail (" + std::to_string(e.Error) +
                                       ") " + e.GenerateErrorReport());
                });
        },
        [](const PlayFabError& e) {
            engine::Log::Error("PlayFab Error: UpdateUserTitleDisplayName (" + std::to_string(e.Error) +
                               ") " + e.GenerateErrorReport());
        });
}

void AuthenticationManager::OnLoginFailure(const PlayFabError& error) {
    CloseWait();
    stage_ = Stage::STOPPED;
    engine::Log::Error("PlayFab Error: Login (" + std::to_string(error.Error) + ") " +
                       error.GenerateErrorReport());
    if (error.Error == PlayFabError::CONNECTION_ERROR) {
        ShowUnreachable();
        return;
    }
    ShowError(Format("{0} ({1}): {2}", {Localization::GetText(WordIDs::ERROR), std::to_string(error.Error),
                                        Localization::GetText(WordIDs::TOOLTIP_LOGIN_FAILED)}));
    if (MainPanel* panel = loginPanel.Get()) panel->Open();
}

void AuthenticationManager::OnServiceFailed(const std::string& text) {
    CloseWait();
    stage_ = Stage::STOPPED;
    ShowError(text);
    if (MainPanel* panel = loginPanel.Get()) panel->Open();
}

void AuthenticationManager::ShowError(const std::string& text) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    SimplePopupPanel* popup = spawner->SpawnSimplePopup();
    if (engine::Text* t = popup->titleText.Get()) t->text = Localization::GetText(WordIDs::ERROR);
    if (engine::Text* t = popup->contentText.Get()) t->text = text;
}

void AuthenticationManager::ShowUnreachable() {
    stage_ = Stage::STOPPED;
    engine::Ref<AuthenticationManager> self(this);
    std::function<void()> offline;
    if (offlineAvailable && offlineAvailable()) {
        offline = [self] {
            AuthenticationManager* m = self.Get();
            if (!m || !m->playOffline) return;
            engine::Log::Info("Playing offline with the content on this device");
            m->stage_ = Stage::OFFLINE;
            m->playOffline();
        };
    }
    ServiceUnreachablePopup::Show(
        [self] {
            if (AuthenticationManager* m = self.Get()) m->Initialize();
        },
        std::move(offline));
}

void AuthenticationManager::GetTitleData() {
    stage_ = Stage::TITLE_DATA;
    engine::Ref<AuthenticationManager> self(this);
    BackendAPI::GetTitleData(
        [self](const PlayFabResult& r) {
            if (AuthenticationManager* m = self.Get()) m->OnTitleData(r);
        },
        [self](const PlayFabError& e) {
            engine::Log::Error("PlayFab Error: GetTitleData (" + std::to_string(e.Error) + ") " +
                               e.GenerateErrorReport());
            AuthenticationManager* m = self.Get();
            if (!m) return;
            m->CloseWait();
            // Sign-in cannot end without the title data: the player is offered to try again.
            m->ShowUnreachable();
        });
}

void AuthenticationManager::OnTitleData(const PlayFabResult& result) {
    GameManager* shell = GameManager::Instance();
    const auto gate = TitleDataHandler::Apply(result.data.value("Data", nlohmann::json::object()),
                                              shell ? shell->gameBuildNumber : 0);
    if (!gate) {
        engine::Log::Error("The title data cannot be used: " + gate.error().message);
        CloseWait();
        ShowUnreachable();
        return;
    }
    if (shell) {
        shell->isMaintenance = gate->isMaintenance;
        if (gate->isOldVersion) shell->isOldVersion = true;  // never set back while the game runs
    }
    const bool maintenance = shell ? shell->isMaintenance : gate->isMaintenance;
    const bool old = shell ? shell->isOldVersion : gate->isOldVersion;
    if (maintenance || old) {
        CloseWait();
        stage_ = Stage::STOPPED;
        ShowGatePopup(maintenance);
        return;
    }
    CheckDisplayName();
}

void AuthenticationManager::ShowGatePopup(bool maintenance) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    SimplePopupPanel* popup = spawner->SpawnSimplePopup();
    if (engine::Text* t = popup->titleText.Get()) t->text = Localization::GetText(WordIDs::ALERT);
    if (engine::Text* t = popup->contentText.Get())
        t->text =
            Localization::GetText(maintenance ? WordIDs::TOOLTIP_MAINTENANCE : WordIDs::TOOLTIP_OLD_VERSION);
    engine::Ref<AuthenticationManager> self(this);
    const std::string url = storePageUrl;
    if (engine::Button* close = popup->buttonClose.Get())
        close->onClick.AddListener([self, maintenance, url] {
            if (!maintenance) {
                engine::Application::OpenURL(url);
                return;  // an old build stays stopped
            }
            // The maintenance may be over: ask again.
            if (AuthenticationManager* m = self.Get()) {
                m->BeginWait();
                m->GetTitleData();
            }
        });
}

void AuthenticationManager::CheckDisplayName() {
    stage_ = Stage::NAMING;
    engine::Ref<AuthenticationManager> self(this);
    const std::string generated = "User" + playFabId_;
    BackendAPI::GetPlayerProfile(
        [self, generated](const PlayFabResult& r) {
            AuthenticationManager* m = self.Get();
            if (!m) return;
            const nlohmann::json profile = r.data.value("PlayerProfile", nlohmann::json::object());
            const std::string name =
                profile.is_object() && profile.contains("DisplayName") && profile["DisplayName"].is_string()
                    ? profile["DisplayName"].get<std::string>()
                    : std::string();
            if (name.empty() || name == generated)
                m->AskForName();
            else
                m->FinishSignIn();
        },
        [self](const PlayFabError& e) {
            engine::Log::Error("PlayFab Error: GetPlayerProfile (" + std::to_string(e.Error) + ") " +
                               e.GenerateErrorReport());
            if (AuthenticationManager* m = self.Get()) m->FinishSignIn();  // the name can be chosen later
        });
}

void AuthenticationManager::AskForName() {
    CloseWait();
    PopupSpawner* spawner = PopupSpawner::Instance();
    RenamePopupPanel* popup = spawner ? spawner->SpawnNewNamePopup() : nullptr;
    if (!popup) {
        FinishSignIn();
        return;
    }
    engine::Log::Info("Asking the new player for a display name");
    engine::Ref<AuthenticationManager> self(this);
    popup->onRenamed = [self](const std::string&) {
        if (AuthenticationManager* m = self.Get()) m->FinishSignIn();
    };
}

void AuthenticationManager::FinishSignIn() {
    CloseWait();
    stage_ = Stage::AUTHENTICATED;
    engine::Log::Info("Signed in: " + playFabId_);
    if (userAuthenticatedEvent) userAuthenticatedEvent->Raise();
    if (engine::Text* t = signInAsText.Get()) t->gameObject().SetActive(true);
}
