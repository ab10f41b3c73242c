// What the intro needs from the session, for as long as this object lives: the catalog after sign-in,
// the device's own content when the service cannot be reached, and social sign-in through the system
// browser against the service's local identity provider when the service is the game's own; the
// desktop's development store and rewarded videos.
#pragma once

class GameSession;

class StartupWiring {
public:
    explicit StartupWiring(GameSession& session);
    ~StartupWiring();
    StartupWiring(const StartupWiring&) = delete;
    StartupWiring& operator=(const StartupWiring&) = delete;
};
