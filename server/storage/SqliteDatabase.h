// The SQLite engine: one database file in WAL mode, a pool of connections, exclusive write transactions
// (BEGIN IMMEDIATE) and synchronous=FULL so that an acknowledged transaction survives a crash.
#pragma once

#include <memory>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"

namespace riffline::server::storage {

class SqliteConnection;

class SqliteDatabase : public Database {
public:
    SqliteDatabase(std::string path, int poolSize);
    ~SqliteDatabase() override;

    Dialect GetDialect() const override { return Dialect::SQLITE; }
    void Read(const std::function<void(Session&)>& work) override;
    void Write(const std::function<void(Session&)>& work) override;

private:
    void Run(bool write, const std::function<void(Session&)>& work);

    std::string path;
    std::unique_ptr<ConnectionPool<SqliteConnection>> pool;
};

}  // namespace riffline::server::storage
