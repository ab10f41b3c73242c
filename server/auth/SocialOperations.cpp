// Sign-in and account linking with Facebook, Google, Apple and Steam. Every proof is verified with its
// provider (IdentityProviders) before any account is found, made or linked.
#include "server/api/ApiError.h"
#include "server/api/Fields.h"
#include "server/api/OperationRegistry.h"
#include "server/api/ServiceContext.h"
#include "server/auth/IdentityProviders.h"
#include "server/auth/SignIn.h"
#include "server/core/Clock.h"

namespace riffline::server {

using nlohmann::json;

namespace {

constexpr std::size_t maxProofLength = 16384;

std::string Proof(const json& body, const char* name) {
    std::string proof = fields::RequireString(body, name);
    if (proof.empty() || proof.size() > maxProofLength) fields::Invalid(name, std::string("The ") + name + " is empty or too long.");
    return proof;
}

IdentityProviders& Providers(RequestContext& ctx) { return *ctx.services.identity; }

bool Create(RequestContext& ctx) { return fields::OptionalBool(ctx.body, "CreateAccount").value_or(false); }

json LoginWithFacebook(RequestContext& ctx) {
    // Facebook's limited login sends an authentication token instead; only access tokens can be checked here.
    if (!ctx.body.contains("AccessToken") && ctx.body.contains("AuthenticationToken")) {
        throw ApiError(ErrorCode::INVALID_FACEBOOK_TOKEN, "Only Facebook access tokens are accepted");
    }
    const auto identity = Providers(ctx).VerifyFacebook(Proof(ctx.body, "AccessToken"), NowMs());
    return SignIn(ctx, "Facebook", identity.subject, Create(ctx), "Facebook");
}

json LoginWithGoogleAccount(RequestContext& ctx) {
    fields::OptionalBool(ctx.body, "SetEmail");
    const auto identity = Providers(ctx).VerifyGoogle(Proof(ctx.body, "ServerAuthCode"), NowMs());
    return SignIn(ctx, "Google", identity.subject, Create(ctx), "GooglePlay");
}

json LoginWithApple(RequestContext& ctx) {
    const auto identity = Providers(ctx).VerifyApple(Proof(ctx.body, "IdentityToken"), NowMs());
    return SignIn(ctx, "Apple", identity.subject, Create(ctx), "Apple");
}

json LoginWithSteam(RequestContext& ctx) {
    fields::OptionalBool(ctx.body, "TicketIsServiceSpecific");
    const auto identity = Providers(ctx).VerifySteam(Proof(ctx.body, "SteamTicket"), NowMs());
    return SignIn(ctx, "Steam", identity.subject, Create(ctx), "Steam");
}

// Links (provider, subject) to the caller. Already the caller's: nothing to do. The caller linked to
// another account of the provider: AccountAlreadyLinked. Another player's: LinkedAccountAlreadyClaimed,
// or moved to the caller with ForceLink (the proof shows the caller holds that account).
void Link(RequestContext& ctx, const std::string& provider, const std::string& subject) {
    const bool force = fields::OptionalBool(ctx.body, "ForceLink").value_or(false);
    ctx.services.db->Write([&](storage::Session& s) {
        storage::LockPlayerRow(s, ctx.playerId);
        auto holder = s.Query("SELECT player_id FROM identities WHERE provider = $1 AND provider_key = $2", {provider, subject});
        if (!holder.empty() && holder[0].Text(0) == ctx.playerId) return;
        auto mine = s.Query("SELECT provider_key FROM identities WHERE provider = $1 AND player_id = $2", {provider, ctx.playerId});
        if (!mine.empty()) throw ApiError(ErrorCode::ACCOUNT_ALREADY_LINKED, "This player already has a linked " + provider + " account");
        if (!holder.empty()) {
            if (!force) throw ApiError(ErrorCode::LINKED_ACCOUNT_ALREADY_CLAIMED, "This " + provider + " account is linked to another player");
            s.Execute("UPDATE identities SET player_id = $3 WHERE provider = $1 AND provider_key = $2", {provider, subject, ctx.playerId});
            return;
        }
        s.Execute("INSERT INTO identities (provider, provider_key, player_id, created_at) VALUES ($1, $2, $3, $4)",
                  {provider, subject, ctx.playerId, NowMs()});
    });
}

json LinkFacebookAccount(RequestContext& ctx) {
    Link(ctx, "Facebook", Providers(ctx).VerifyFacebook(Proof(ctx.body, "AccessToken"), NowMs()).subject);
    return json::object();
}

json LinkGoogleAccount(RequestContext& ctx) {
    Link(ctx, "Google", Providers(ctx).VerifyGoogle(Proof(ctx.body, "ServerAuthCode"), NowMs()).subject);
    return json::object();
}

json LinkApple(RequestContext& ctx) {
    Link(ctx, "Apple", Providers(ctx).VerifyApple(Proof(ctx.body, "IdentityToken"), NowMs()).subject);
    return json::object();
}

}  // namespace

void RegisterSocialOperations(OperationRegistry& registry) {
    registry.Register("LoginWithFacebook", {false, LoginWithFacebook});
    registry.Register("LoginWithGoogleAccount", {false, LoginWithGoogleAccount});
    registry.Register("LoginWithApple", {false, LoginWithApple});
    registry.Register("LoginWithSteam", {false, LoginWithSteam});
    registry.Register("LinkFacebookAccount", {true, LinkFacebookAccount});
    registry.Register("LinkGoogleAccount", {true, LinkGoogleAccount});
    registry.Register("LinkApple", {true, LinkApple});
}

}  // namespace riffline::server
