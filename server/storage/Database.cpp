/*
 * Converts column values to the type a caller asks for, and opens the engine that a URL's prefix
 * names. PostgreSQL rows arrive as text and SQLite rows as typed values, so the Row getters accept
 * either and callers read both the same way. OpenDatabase migrates the schema before it hands the
 * database out, so later transactions find the tables in place.
 */
#include "server/storage/Database.h"

#include <charconv>

#include "server/storage/Migrations.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"

namespace riffline::server::storage {

bool Row::IsNull(std::size_t column) const {
    return std::holds_alternative<std::monostate>(values.at(column));
}

std::int64_t Row::Int(std::size_t column) const {
    const SqlValue& v = values.at(column);
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (auto* s = std::get_if<std::string>(&v)) {
        std::int64_t out = 0;
        // Reads a leading integer only: "42" gives 42 and "12.7" gives 12. Text that does not
        // start with a number, or a number beyond 64 bits, leaves the 0 set above.
        std::from_chars(s->data(), s->data() + s->size(), out);
        return out;
    }
    return 0;
}

double Row::Real(std::size_t column) const {
    const SqlValue& v = values.at(column);
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::string Row::Text(std::size_t column) const {
    const SqlValue& v = values.at(column);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
}

void Database::WhenDurable(std::uint64_t, DurableCallback done) {
    done(nullptr);
}

std::unique_ptr<Database> OpenDatabase(const std::string& url, int poolSize) {
    std::unique_ptr<Database> db;
    if (url.rfind("sqlite:", 0) == 0) {
        db = std::make_unique<SqliteDatabase>(url.substr(7), poolSize);
    } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        db = std::make_unique<PostgresDatabase>(url, poolSize);
    } else {
        throw StorageError("unknown database address (expected sqlite:PATH or postgresql://...)");
    }
    ApplyMigrations(*db);
    return db;
}

void LockPlayerRow(Session& session, const std::string& playerId) {
    if (session.GetDialect() == Dialect::POSTGRES) {
        // The row returned is not needed: FOR UPDATE makes other transactions that lock or change
        // this player's row wait until this one ends.
        session.Query("SELECT id FROM players WHERE id = $1 FOR UPDATE", {playerId});
    }
}

}  // namespace riffline::server::storage
