// The service's hot operations from a separate process, each beside its floor: sign-in of existing
// players, a track result through the game's own cloud function, player and title data reads, a
// leaderboard's top 100 and the rows around the caller, on a statistic seeded to a realistic size.
// Each floor is the same database work run by this process on the same database (the SQLite file or
// the PostgreSQL address the server uses) while the server is idle, so the HTTP layer's share shows.
#pragma once

#include <string>

namespace riffline::bench {

struct MixSettings {
    std::string host;
    int port = 0;
    int clients = 64;       // keep-alive connections, and threads of the write floors
    double seconds = 10;    // per measurement
    long players = 100000;  // seeded players, each with a value on the seeded statistic
    // The server's database: "sqlite:PATH" or a PostgreSQL address.
    std::string database;
    // The floors' pool, as the server's default, and the threads of the read floors: one a connection,
    // so that none waits for one. The write floors run on more: a server's answer that waits for its
    // sync holds no worker, and the writer commits every write waiting together.
    int databaseConnections = 16;
};

// Seeds (once per database; a later run finds the players there) and measures. Throws
// std::runtime_error when the database cannot be opened or the server does not answer sign-ins.
void RunMix(const MixSettings& settings);

}  // namespace riffline::bench
