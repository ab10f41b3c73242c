// The storage interface of the title service: one schema, two engines (SQLite, PostgreSQL).
// Callers run their work as a read or write transaction over a Session; every statement is a
// prepared statement with bound parameters, written once with $1, $2, ... placeholders for both engines.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace riffline::server::storage {

enum class Dialect { SQLITE, POSTGRES };

// A bound parameter or a column value. Null is std::monostate.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

struct Row {
    std::vector<SqlValue> values;

    bool IsNull(std::size_t column) const;
    std::int64_t Int(std::size_t column) const;  // 0 for null
    double Real(std::size_t column) const;       // 0 for null
    std::string Text(std::size_t column) const;  // "" for null
};

// Raised when a transaction collided with another one (busy database, unique key taken meanwhile,
// serialization failure); Database::Write retries the whole transaction a few times before giving up.
class ConflictError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised for any other storage failure; the API answers it as an internal error.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One transaction on one connection. Borrowed for the duration of a Read/Write callback only.
class Session {
public:
    virtual ~Session() = default;
    virtual Dialect GetDialect() const = 0;
    // Runs a prepared statement and returns every row it yields.
    virtual std::vector<Row> Query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    // Runs a prepared statement and returns the number of rows it changed.
    virtual std::int64_t Execute(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    // Runs fixed schema text (migrations only; never text built from input).
    virtual void ExecuteScript(std::string_view sql) = 0;
};

class Database {
public:
    virtual ~Database() = default;
    virtual Dialect GetDialect() const = 0;
    // Runs `work` inside a read transaction.
    virtual void Read(const std::function<void(Session&)>& work) = 0;
    // Runs `work` inside a write transaction, committed when `work` returns and rolled back when it throws.
    // On ConflictError the whole of `work` runs again (it must not have side effects outside the session).
    // Returns once the transaction is durable, or, inside a DeferredSync scope, once it is committed
    // (the scope then holds the commit to wait for).
    virtual void Write(const std::function<void(Session&)>& work) = 0;
    // True when every write of the process goes through one writer in turn: reads that can come before a
    // write are then better run apart from it, so the writer spends its time on what changes.
    virtual bool HasOneWriter() const { return false; }

    using DurableCallback = std::function<void(std::exception_ptr failure)>;
    // Calls `done` once commit `commit` (from a DeferredSync) is on disk, with null, or with the failure
    // that kept it from getting there: at once on this thread when it is already durable, otherwise on
    // the engine's own thread, so `done` must be short and must not block. Engines whose commits are
    // durable when they return hand out no commits and answer at once.
    virtual void WhenDurable(std::uint64_t commit, DurableCallback done);
};

// Opens "sqlite:PATH" or "postgresql://..." / "postgres://...", with up to `poolSize` connections, and
// brings the schema up to date. Throws StorageError with a message a user can act on.
std::unique_ptr<Database> OpenDatabase(const std::string& url, int poolSize);

// Locks the player's row until the end of the transaction where the engine needs it (PostgreSQL);
// SQLite write transactions are already exclusive.
void LockPlayerRow(Session& session, const std::string& playerId);

}  // namespace riffline::server::storage
