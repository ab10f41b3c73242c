// Settings of one title service instance, filled from the command line or by a program that embeds it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace riffline::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;             // 0: any free port
    std::string database;     // "sqlite:PATH" or "postgresql://..."; empty: sqlite:<dataDir>/riffline.db
    std::string dataDir;      // keys, content files and the default database; required
    std::string tlsCertFile;  // both set: HTTPS
    std::string tlsKeyFile;
    std::string tlsMinimumVersion = "1.2";  // "1.2" or "1.3"
    std::string tlsCiphers;  // OpenSSL list of TLS 1.2 suites; empty: forward-secret AEAD suites only
    // Worker threads running the handlers. A worker waits for its writes to be committed, not for the disk
    // to sync them; the more workers, the fuller the single SQLite writer's batches (16 measured best).
    int threads = 16;
    int databaseConnections = 0;   // pooled connections; 0: one per worker (SQLite), at most 8 (PostgreSQL)
    int ioThreads = 2;             // threads moving bytes for every connection
    std::size_t queueLimit = 512;  // requests waiting for a worker; more are answered 503 with Retry-After
    // Deadlines of a connection: the TLS handshake and a request's header (from its first byte), its body,
    // writing the answer, and waiting for the next request.
    int headerTimeoutSeconds = 10;
    int bodyTimeoutSeconds = 30;
    int writeTimeoutSeconds = 30;
    int idleTimeoutSeconds = 30;
    int maxConnectionsPerAddress = 256;  // 0: unlimited
    std::size_t maxHeaderBytes = 16 * 1024;
    // Comma-separated addresses of load balancers in front of the service: their X-Forwarded-For names the
    // client (for rate limits and the log); nobody else's is believed.
    std::string trustedProxies;
    // The admin API (/Admin/*) answers only clients on this machine unless the service speaks TLS or this
    // is set.
    bool remoteAdmin = false;
    std::string titleId = "RIFF";
    int playerRequestsPerMinute = 1200;   // per signed-in player; 0: unlimited
    int addressRequestsPerMinute = 6000;  // per client address; 0: unlimited
    int sessionLifetimeSeconds = 24 * 3600;
    int contentUrlLifetimeSeconds = 3600;
    std::size_t maxBodyBytes = 256 * 1024;
    std::string publicUrl;  // base of content download addresses; empty: the address the connection reached
    std::string seedTitleDir;  // when set and the database holds no title data yet, seed it on start
    // Social sign-in: a JSON file configuring the providers (empty: DATA_DIR/identity-providers.json
    // when it exists). The local identity provider signs proofs for anyone: for offline play and tests.
    std::string identityConfigFile;
    bool localIdentityProvider = false;
    // Google Play receipts: the app's Base64 X.509 public key. Without one, developmentReceiptKey makes
    // (once) a key pair in the data folder (google-play-dev.pem) and trusts its public half.
    std::string googlePlayPublicKey;
    std::string googlePlayPackageName;  // when set, receipts of other apps are refused
    bool developmentReceiptKey = false;
    // Results of one track a player may submit no faster than the track lasts, times this factor (the
    // track's "lengthSeconds"); 0: no limit (the game's own embedded service, whose headless runs play
    // on a simulated clock).
    double resultIntervalFactor = 1.0;
    // The public leaderboard pages (GET /leaderboards) read a track's board at most once per this many
    // seconds.
    int leaderboardPageCacheSeconds = 5;
    // Profile fields other players may see besides the display name (PlayerProfileModel names, e.g.
    // "Origination", "Locations"); a player always sees the whole of their own profile.
    std::vector<std::string> publicProfileFields;
    // Player data limits per player and kind (player data, read-only data): keys and bytes of keys and
    // values.
    int userDataMaxKeys = 200;
    std::size_t userDataMaxBytes = 256 * 1024;
    // One line per request (no body, no ticket, no query string); empty: no access log.
    std::function<void(const std::string&)> accessLog;
};

}  // namespace riffline::server
