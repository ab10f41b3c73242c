/*
 * Keeps the thread's open scope in a thread-local pointer, where a database's Write finds it and
 * records the commit to wait for.
 */
#include "server/storage/DeferredSync.h"

#include <algorithm>
#include <cassert>

namespace riffline::server::storage {

namespace {

thread_local DeferredSync* openScope = nullptr;

}  // namespace

DeferredSync::DeferredSync(const Database& db) : db(db) {
    assert(openScope == nullptr && "a thread defers its syncs through one scope at a time");
    openScope = this;
}

DeferredSync::~DeferredSync() {
    openScope = nullptr;
}

DeferredSync* DeferredSync::Current(const Database& db) {
    return openScope && &openScope->db == &db ? openScope : nullptr;
}

void DeferredSync::Need(std::uint64_t commit) {
    // Recording 7 and then 5 leaves 7, since waiting for the later commit covers the earlier one.
    needed = std::max(needed, commit);
}

}  // namespace riffline::server::storage
