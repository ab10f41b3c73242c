// Sign-in by custom id and Android device id, profiles, display names and contact e-mail.
#include <cctype>

#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/auth/DisplayNames.h"
#include "server/auth/PlayerProfiles.h"
#include "server/auth/SignIn.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"
#include "server/core/Text.h"
#include "server/data/TitleStore.h"

namespace riffline::server {

using nlohmann::json;

namespace {

constexpr std::size_t maxIdentifierLength = 100;

std::string NewPlayerId() {
    std::string id = RandomHex(8);
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

}  // namespace

// The whole sign-in is one transaction: find or create the account, refuse a banned one, record the
// sign-in time and issue the session.
json SignIn(RequestContext& ctx, const std::string& provider, const std::string& providerKey,
            bool createAccount, const std::string& origination) {
    if (providerKey.empty() || providerKey.size() > maxIdentifierLength) {
        fields::Invalid(provider, "The identifier must be 1 to 100 characters long.");
    }
    const std::int64_t now = NowMs();
    json result;
    ctx.services.db->Write([&](storage::Session& s) {
        bool newlyCreated = false;
        std::string playerId;
        auto found = s.Query("SELECT player_id FROM identities WHERE provider = $1 AND provider_key = $2",
                             {provider, providerKey});
        if (found.empty()) {
            if (!createAccount) throw ApiError(ErrorCode::ACCOUNT_NOT_FOUND, "User not found");
            playerId = NewPlayerId();
            s.Execute("INSERT INTO players (id, created_at, origination) VALUES ($1, $2, $3)",
                      {playerId, now, origination});
            s.Execute(
                "INSERT INTO identities (provider, provider_key, player_id, created_at) VALUES ($1, $2, $3, "
                "$4)",
                {provider, providerKey, playerId, now});
            newlyCreated = true;
        } else {
            playerId = found[0].Text(0);
            storage::LockPlayerRow(s, playerId);
        }
        auto player = s.Query("SELECT last_login_at, banned_until FROM players WHERE id = $1", {playerId});
        if (!player[0].IsNull(1) && player[0].Int(1) > now) {
            throw ApiError(ErrorCode::ACCOUNT_BANNED, "The account making this request is currently banned");
        }
        s.Execute("UPDATE players SET last_login_at = $2 WHERE id = $1", {playerId, now});
        const IssuedSession issued = ctx.services.sessions->Create(s, playerId, now);
        result = {{"PlayFabId", playerId},
                  {"SessionTicket", issued.sessionTicket},
                  {"NewlyCreated", newlyCreated},
                  {"EntityToken",
                   {{"EntityToken", issued.entityToken},
                    {"TokenExpiration", FormatIsoTime(issued.expiresAtMs)},
                    {"Entity", {{"Id", playerId}, {"Type", "title_player_account"}}}}}};
        if (!player[0].IsNull(0)) result["LastLoginTime"] = FormatIsoTime(player[0].Int(0));
    });
    return result;
}

namespace {

json LoginWithCustomId(RequestContext& ctx) {
    const std::string id = fields::RequireString(ctx.body, "CustomId");
    const bool create = fields::OptionalBool(ctx.body, "CreateAccount").value_or(false);
    return SignIn(ctx, "CustomId", id, create, "Custom");
}

json LoginWithAndroidDeviceId(RequestContext& ctx) {
    const std::string id = fields::RequireString(ctx.body, "AndroidDeviceId");
    fields::OptionalString(ctx.body, "AndroidDevice");
    fields::OptionalString(ctx.body, "OS");
    const bool create = fields::OptionalBool(ctx.body, "CreateAccount").value_or(false);
    return SignIn(ctx, "AndroidDeviceId", id, create, "AndroidDevice");
}

json GetPlayerProfile(RequestContext& ctx) {
    const std::string playerId = fields::OptionalString(ctx.body, "PlayFabId").value_or(ctx.playerId);
    const ProfileConstraints constraints =
        VisibleConstraints(ParseProfileConstraints(ctx.body), playerId == ctx.playerId,
                           ctx.services.options.publicProfileFields);
    std::optional<json> profile;
    ctx.services.db->Read([&](storage::Session& s) {
        profile = BuildProfile(s, playerId, constraints, ctx.services.options.titleId);
    });
    if (!profile) throw ApiError(ErrorCode::ACCOUNT_NOT_FOUND, "User not found");
    return {{"PlayerProfile", *profile}};
}

json UpdateUserTitleDisplayName(RequestContext& ctx) {
    std::string problem;
    const auto name = names::Check(fields::RequireString(ctx.body, "DisplayName"), problem);
    if (!name) fields::Invalid("DisplayName", problem);
    ctx.services.db->Write([&](storage::Session& s) {
        if (names::HoldsBannedWord(*name, title::BannedWords(s))) {
            throw ApiError(ErrorCode::PROFANE_DISPLAY_NAME, "The display name is not allowed.");
        }
        // The same name in another letter case or form, or one that merely looks the same, is taken.
        auto holders = s.Query(
            "SELECT id FROM players WHERE (display_name_key = $1 OR display_name_skeleton = $2) AND id <> $3",
            {name->key, name->skeleton, ctx.playerId});
        if (!holders.empty()) throw ApiError(ErrorCode::NAME_NOT_AVAILABLE, "Name not available");
        s.Execute(
            "UPDATE players SET display_name = $2, display_name_key = $3, display_name_skeleton = $4 WHERE "
            "id = $1",
            {ctx.playerId, name->text, name->key, name->skeleton});
    });
    return {{"DisplayName", name->text}};
}

json AddOrUpdateContactEmail(RequestContext& ctx) {
    const std::string address = fields::RequireString(ctx.body, "EmailAddress");
    if (!IsValidEmailAddress(address))
        throw ApiError(ErrorCode::INVALID_EMAIL_ADDRESS, "Invalid email address");
    ctx.services.db->Write([&](storage::Session& s) {
        s.Execute("UPDATE players SET contact_email = $2 WHERE id = $1", {ctx.playerId, address});
    });
    return json::object();
}

}  // namespace

void RegisterAccountOperations(OperationRegistry& registry) {
    registry.Register("LoginWithCustomID", {false, LoginWithCustomId});
    registry.Register("LoginWithAndroidDeviceID", {false, LoginWithAndroidDeviceId});
    registry.Register("GetPlayerProfile", {true, GetPlayerProfile});
    registry.Register("UpdateUserTitleDisplayName", {true, UpdateUserTitleDisplayName});
    registry.Register("AddOrUpdateContactEmail", {true, AddOrUpdateContactEmail});
}

}  // namespace riffline::server
