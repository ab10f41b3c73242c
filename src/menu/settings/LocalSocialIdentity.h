// The services' sign-in dialogues on a desktop without them: the title service's local identity
// provider (offered by a service run for offline play and tests) hands out a Google server auth code, an
// Apple identity token or a Facebook access token for a subject, the way the real services would for
// their signed-in user. The subject stands for that user's account, so it outlives the data folder.
//   LocalSocialIdentity::Install(PlayFabClient::Settings().endpoint, "ada");
#pragma once

#include <string>

class LocalSocialIdentity {
public:
    // Sets SocialIdentity::Current() to ask the provider of the service at `serviceUrl` for proofs of
    // `subject` (with the e-mail address "<subject>@local.invalid").
    static void Install(const std::string& serviceUrl, const std::string& subject);
    // The subject of this machine's player: RIFFLINE_LOCAL_IDENTITY, else the login name, else "player".
    static std::string DefaultSubject();
};
