// Lets the writes made on one thread return as soon as they are committed rather than once they are on
// disk, so that the thread can serve someone else while the disk sync runs. The scope collects the
// commit its writes (and the state they read) need; whoever answers for them waits for that commit with
// Database::WhenDurable before saying they are done. Without a scope, Database::Write returns only once
// the write is durable. Engines whose commit is durable when it returns never leave anything to wait for.
//
//     storage::DeferredSync deferred(db);
//     ...writes...
//     if (deferred.Pending()) db.WhenDurable(deferred.Needed(), answer);   // else answer at once
#pragma once

#include <cstdint>

namespace riffline::server::storage {

class Database;

class DeferredSync {
public:
    // Scopes do not nest: a thread has at most one.
    explicit DeferredSync(const Database& db);
    ~DeferredSync();
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;

    // The scope open on this thread for `db`, or null: its writes wait for their sync themselves.
    static DeferredSync* Current(const Database& db);

    // Records that the answer depends on commit `commit` (engines call this from Write).
    void Need(std::uint64_t commit);
    bool Pending() const { return needed != 0; }
    // The latest commit recorded; 0 when there is nothing to wait for.
    std::uint64_t Needed() const { return needed; }

private:
    const Database& db;
    std::uint64_t needed = 0;
};

}  // namespace riffline::server::storage
