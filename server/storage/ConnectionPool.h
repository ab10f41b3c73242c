// A fixed-size pool of engine connections, created on first need and handed out one per transaction.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace riffline::server::storage {

template <typename Connection>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;

    ConnectionPool(int capacity, Factory factory) : capacity(capacity < 1 ? 1 : capacity), factory(std::move(factory)) {}

    // Borrows a connection; returns it to the pool when the lease ends. A connection whose lease is
    // marked broken is dropped instead, and a fresh one is made on the next need.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool(pool), connection(std::move(connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool.Return(std::move(connection), broken); }
        Connection& operator*() { return *connection; }
        Connection* operator->() { return connection.get(); }
        void MarkBroken() { broken = true; }

    private:
        ConnectionPool& pool;
        std::unique_ptr<Connection> connection;
        bool broken = false;
    };

    std::unique_ptr<Lease> Acquire() {
        std::unique_lock lock(mutex);
        available.wait(lock, [&] { return !idle.empty() || created < capacity; });
        if (!idle.empty()) {
            auto connection = std::move(idle.back());
            idle.pop_back();
            return std::make_unique<Lease>(*this, std::move(connection));
        }
        ++created;
        lock.unlock();
        try {
            return std::make_unique<Lease>(*this, factory());
        } catch (...) {
            std::lock_guard relock(mutex);
            --created;
            available.notify_one();
            throw;
        }
    }

private:
    void Return(std::unique_ptr<Connection> connection, bool broken) {
        std::lock_guard lock(mutex);
        if (broken || !connection) {
            --created;
        } else {
            idle.push_back(std::move(connection));
        }
        available.notify_one();
    }

    const int capacity;
    Factory factory;
    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<Connection>> idle;
    int created = 0;
};

}  // namespace riffline::server::storage
