// The PostgreSQL engine (libpqxx): a pool of connections, statements prepared once per connection,
// READ COMMITTED transactions with row locks where a player's data is read and then changed.
#pragma once

#include <memory>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"

namespace riffline::server::storage {

class PostgresConnection;

class PostgresDatabase : public Database {
public:
    PostgresDatabase(std::string url, int poolSize);
    ~PostgresDatabase() override;

    Dialect GetDialect() const override { return Dialect::POSTGRES; }
    void Read(const std::function<void(Session&)>& work) override;
    void Write(const std::function<void(Session&)>& work) override;

private:
    void Run(bool write, const std::function<void(Session&)>& work);

    std::string url;
    std::unique_ptr<ConnectionPool<PostgresConnection>> pool;
};

}  // namespace riffline::server::storage
