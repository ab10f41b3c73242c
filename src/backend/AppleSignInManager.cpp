#include "backend/AppleSignInManager.h"

#include "backend/IdentityClient.h"
#include "core/SaveData.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/save/CredentialStore.h"
#include "engine/save/SaveStore.h"

namespace {
AppleSignInManager* instance = nullptr;
}

AppleSignInManager* AppleSignInManager::Instance() {
    return instance;
}

void AppleSignInManager::Awake() {
    if (!instance) instance = this;
}

void AppleSignInManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const char* AppleSignInManager::ErrorCodeName(AuthorizationErrorCode code) {
    switch (code) {
        case AuthorizationErrorCode::Unknown:
            return "Unknown";
        case AuthorizationErrorCode::Canceled:
            return "Canceled";
        case AuthorizationErrorCode::InvalidResponse:
            return "InvalidResponse";
        case AuthorizationErrorCode::NotHandled:
            return "NotHandled";
        case AuthorizationErrorCode::Failed:
            return "Failed";
    }
    return "Unknown";
}

void AppleSignInManager::Keep(const Credential& credential) {
    SaveData::Credentials().Save(identityTokenKey, credential.identityToken);
    SaveData::Store().SaveString(userIdKey, credential.userId);
}

void AppleSignInManager::SignInWithApple(CredentialCallback credential, ErrorCallback error) {
    IdentityClient* client = IdentityClient::Current();
    if (!client) {
        engine::MainThreadQueue::Post([error] {
            error({AuthorizationErrorCode::NotHandled, "Sign in with Apple is not available"});
        });
        return;
    }
    client->SignIn(IdentityProvider::APPLE, [credential, error](const IdentityClient::Answer& a) {
        if (!a.proof) {
            error({a.cancelled ? AuthorizationErrorCode::Canceled : AuthorizationErrorCode::Failed, a.error});
            return;
        }
        credential({a.userId, *a.proof, a.email});
    });
}

void AppleSignInManager::QuickLogin(CredentialCallback credential, ErrorCallback error) {
    const std::string token = SaveData::Credentials().Load(identityTokenKey, "");
    const std::string userId = SaveData::Store().LoadString(userIdKey, "");
    engine::MainThreadQueue::Post([token, userId, credential, error] {
        if (token.empty() || userId.empty())
            error({AuthorizationErrorCode::NotHandled, "no Apple credential on this device"});
        else
            credential({userId, token, ""});
    });
}

void AppleSignInManager::CheckCredentialStatus(const std::string& credentialToken,
                                               std::function<void(CredentialState)> state, ErrorCallback) {
    // The desktop has no Apple account service to ask: a credential this device keeps counts as
    // authorized; the title service still verifies the token itself.
    const bool kept = !credentialToken.empty() &&
                      SaveData::Store().LoadString(userIdKey, "") == credentialToken &&
                      SaveData::Credentials().Has(identityTokenKey);
    engine::MainThreadQueue::Post(
        [state, kept] { state(kept ? CredentialState::Authorized : CredentialState::NotFound); });
}
