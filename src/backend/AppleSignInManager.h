// Sign in with Apple for the game: the full sign-in (through the identity client, asking for the
// e-mail), the quick sign-in with the credential kept from last time, and the state of that credential.
// The identity token is a secret: it is kept in the credential store (owner-only), never in the save
// store; the Apple user id is kept under LOGIN_APPLE_USER_ID.
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/Component.h"

class AppleSignInManager : public engine::Component {
public:
    static constexpr const char* identityTokenKey = "LOGIN_APPLE_IDENTITY_TOKEN";
    static constexpr const char* userIdKey = "LOGIN_APPLE_USER_ID";

    enum class CredentialState { Revoked = 0, Authorized = 1, NotFound = 2, Transferred = 3 };
    enum class AuthorizationErrorCode {
        Unknown = 1000,
        Canceled = 1001,
        InvalidResponse = 1002,
        NotHandled = 1003,
        Failed = 1004
    };

    struct Credential {
        std::string userId;
        std::string identityToken;  // UTF-8 text of the token bytes
        std::string email;
    };
    struct Error {
        AuthorizationErrorCode code = AuthorizationErrorCode::Unknown;
        std::string text;
    };
    using CredentialCallback = std::function<void(const Credential&)>;
    using ErrorCallback = std::function<void(const Error&)>;

    static AppleSignInManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    void SignInWithApple(CredentialCallback credential, ErrorCallback error);
    // The credential kept from last time, without any dialogue; an error when there is none.
    void QuickLogin(CredentialCallback credential, ErrorCallback error);
    void CheckCredentialStatus(const std::string& credentialToken, std::function<void(CredentialState)> state,
                               ErrorCallback error);

    // Keeps the credential: the token in the credential store, the user id in the save store.
    static void Keep(const Credential& credential);

    static const char* ErrorCodeName(AuthorizationErrorCode code);
};
