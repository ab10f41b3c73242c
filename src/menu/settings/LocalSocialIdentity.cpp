#include "menu/settings/LocalSocialIdentity.h"

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/net/HttpClient.h"
#include "menu/settings/SettingPanel.h"

namespace {

// Form-encodes one value (letters, digits and -._~ stay; everything else is %XX).
std::string FormValue(const std::string& value) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// Asks the provider's `endpoint` for a proof and answers with the value under `field`.
SocialIdentity::Source Ask(std::shared_ptr<engine::HttpClient> client, std::string endpoint,
                           std::string field, std::string subject) {
    return [client, endpoint, field, subject](SocialIdentity::Answer answer) {
        const std::string email = subject + "@local.invalid";
        const std::string body = "subject=" + FormValue(subject) + "&email=" + FormValue(email);
        client->Post(
            "/dev/identity/" + endpoint, {}, body, "application/x-www-form-urlencoded",
            [answer, field, email, subject, endpoint](const engine::HttpResponse& r) {
                SocialProof proof;
                const auto doc = nlohmann::json::parse(r.body, nullptr, false);
                if (r.status == 200 && doc.is_object() && doc.contains(field) && doc[field].is_string()) {
                    proof.ok = true;
                    proof.proof = doc[field].get<std::string>();
                    proof.email = email;
                    proof.userId = subject;
                } else {
                    engine::Log::Warning("The local identity provider did not answer " + endpoint + " (" +
                                         std::to_string(r.status) + ")");
                    proof.errorName = "Failed";
                }
                answer(proof);
            });
    };
}

}  // namespace

void LocalSocialIdentity::Install(const std::string& serviceUrl, const std::string& subject) {
    auto client = std::make_shared<engine::HttpClient>(serviceUrl);
    SocialIdentity& identity = SocialIdentity::Current();
    identity.google = Ask(client, "google/code", "serverAuthCode", subject);
    identity.apple = Ask(client, "apple/token", "identityToken", subject);
    identity.facebook = Ask(client, "facebook/token", "accessToken", subject);
}

std::string LocalSocialIdentity::DefaultSubject() {
    for (const char* name : {"RIFFLINE_LOCAL_IDENTITY", "USER", "LOGNAME"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "player";
}
