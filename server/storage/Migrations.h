// Versioned schema migrations, the same text for both engines. Each migration runs once, in its own
// transaction, and is recorded in schema_migrations; a newer server adds migrations, never edits old ones.
#pragma once

#include <string>
#include <vector>

#include "server/storage/Database.h"

namespace riffline::server::storage {

struct Migration {
    int version;
    std::string name;
    std::vector<std::string> statements;
};

// Every migration of this build, in version order.
const std::vector<Migration>& AllMigrations();
// Applies the migrations the database lacks. Safe to call from many instances at once.
void ApplyMigrations(Database& db);
// The highest version recorded in the database (0 for an empty one).
int SchemaVersion(Database& db);

}  // namespace riffline::server::storage
