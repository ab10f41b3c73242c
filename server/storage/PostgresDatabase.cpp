/*
 * Runs each callback in a transaction on a pooled connection and turns libpqxx's exceptions into
 * the storage layer's two error types. Run leases a connection, wraps it and a new transaction in
 * a PostgresSession, and commits once the callback returns. The session sends its statements
 * through the connection's own table of prepared names. Collisions are tried again with a fresh
 * transaction, while other database failures end the call.
 */
#include "server/storage/PostgresDatabase.h"

#include <pqxx/pqxx>

#include <thread>
#include <unordered_map>

namespace riffline::server::storage {

class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& url) : connection(url) {}

    // The statement name for `sql`, preparing it on this connection the first time.
    const std::string& Prepared(std::string_view sql) {
        auto found = names.find(std::string(sql));
        if (found != names.end()) return found->second;
        // Names count up from s0 and entries are never removed, so a name is not used twice on one
        // connection. The entry is added only after prepare succeeds; a statement that failed to
        // prepare is tried again next time.
        std::string name = "s" + std::to_string(names.size());
        connection.prepare(name, std::string(sql));
        return names.emplace(std::string(sql), std::move(name)).first->second;
    }

    pqxx::connection connection;
    std::unordered_map<std::string, std::string> names;
};

namespace {

class PostgresSession : public Session {
public:
    PostgresSession(PostgresConnection& owner, pqxx::work& transaction) : owner(owner), transaction(transaction) {}

    Dialect GetDialect() const override { return Dialect::POSTGRES; }

    std::vector<Row> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        const pqxx::result result = Run(sql, params);
        std::vector<Row> rows;
        rows.reserve(result.size());
        for (const auto& source : result) {
            Row row;
            row.values.reserve(source.size());
            for (const auto& field : source) {
                if (field.is_null()) row.values.emplace_back(std::monostate{});
                else row.values.emplace_back(std::string(field.c_str(), field.size()));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::int64_t Execute(std::string_view sql, const std::vector<SqlValue>& params) override {
        return static_cast<std::int64_t>(Run(sql, params).affected_rows());
    }

    void ExecuteScript(std::string_view sql) override { transaction.exec(std::string(sql)); }

private:
    pqxx::result Run(std::string_view sql, const std::vector<SqlValue>& params) {
        const std::string& name = owner.Prepared(sql);
        std::vector<std::string> texts(params.size());
        // These point into the strings of texts, which is sized in advance so that none of them
        // moves. An entry left as nullptr is sent as SQL null, which keeps null apart from an
        // empty string.
        std::vector<const char*> pointers(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& v = params[i];
            if (std::holds_alternative<std::monostate>(v)) continue;
            if (auto* n = std::get_if<std::int64_t>(&v)) texts[i] = std::to_string(*n);
            else if (auto* d = std::get_if<double>(&v)) texts[i] = pqxx::to_string(*d);
            else texts[i] = std::get<std::string>(v);
            pointers[i] = texts[i].c_str();
        }
        return transaction.exec_prepared(name, pqxx::prepare::make_dynamic_params(pointers));
    }

    PostgresConnection& owner;
    pqxx::work& transaction;
};

}  // namespace

PostgresDatabase::PostgresDatabase(std::string url, int poolSize) : url(std::move(url)) {
    // Copies the member, because the parameter of the same name has already been moved from.
    pool = std::make_unique<ConnectionPool<PostgresConnection>>(poolSize, [u = this->url] {
        try {
            return std::make_unique<PostgresConnection>(u);
        } catch (const std::exception& e) {
            throw StorageError(std::string("cannot connect to PostgreSQL: ") + e.what());
        }
    });
    pool->Acquire();
}

// Defined here, where PostgresConnection is a complete type, as destroying the pool requires; the
// header only declares it.
PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::Read(const std::function<void(Session&)>& work) { Run(false, work); }
void PostgresDatabase::Write(const std::function<void(Session&)>& work) { Run(true, work); }

// Reads and writes take the same path, so a read callback can also run up to four times and must
// tolerate that.
void PostgresDatabase::Run(bool /*write*/, const std::function<void(Session&)>& work) {
    constexpr int attempts = 4;
    for (int attempt = 1;; ++attempt) {
        auto lease = pool->Acquire();
        try {
            PostgresConnection& owner = **lease;
            // If the callback throws, this is destroyed without a commit, which rolls the
            // transaction back before a handler below runs.
            pqxx::work transaction(owner.connection);
            PostgresSession session(owner, transaction);
            work(session);
            transaction.commit();
            return;
        } catch (const pqxx::broken_connection& e) {
            lease->MarkBroken();
            throw StorageError(std::string("lost the PostgreSQL connection: ") + e.what());
        } catch (const pqxx::in_doubt_error& e) {
            // Not retried: the commit may have taken effect, and running the work again could
            // apply it twice.
            lease->MarkBroken();
            throw StorageError(std::string("PostgreSQL commit in doubt: ") + e.what());
        } catch (const pqxx::unique_violation& e) {
            // Must stay ahead of the sql_error handler, which would also match and end the call
            // without a retry.
            if (attempt >= attempts) throw ConflictError(e.what());
        } catch (const pqxx::transaction_rollback& e) {  // serialization failures and deadlocks
            if (attempt >= attempts) throw ConflictError(e.what());
        } catch (const pqxx::sql_error& e) {
            throw StorageError(std::string("PostgreSQL: ") + e.what());
        } catch (const ConflictError&) {
            if (attempt >= attempts) throw;
        }
        // The wait grows with each attempt: 5, 10, then 15 ms, as the fourth failure throws
        // instead of reaching this line.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
    }
}

}  // namespace riffline::server::storage
