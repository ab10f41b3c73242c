// The SQLite engine: one database file in WAL mode and synchronous=FULL, so that an acknowledged
// transaction survives a crash. Reads run concurrently on a pool of connections. Writes go through one
// writer: a thread with its own connection that takes every write waiting, runs each inside a savepoint
// of one transaction and commits them together (group commit), then answers each caller. So writers
// never wait on each other through SQLite's lock (no busy-handler sleeps inside the process) and one
// disk sync serves every write of a batch. The sync itself runs on a thread of its own: the writer commits
// a batch into the log (synchronous=NORMAL) and goes on with the next one while the log file is synced;
// the batch's callers are answered only when the sync that covers its commit has returned, so nothing
// is acknowledged before it is on disk (whatever an acknowledged write built on is in the log before it).
// Checkpoints run beside the writer too, never inside a commit.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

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
    // One caller's write, waiting for the writer.
    struct WriteJob {
        explicit WriteJob(const std::function<void(Session&)>& work) : work(&work) {}
        const std::function<void(Session&)>* work;
        std::exception_ptr failure;
        std::binary_semaphore answered{0};  // released once, when the job's batch is over and on disk
    };

    void WriterLoop();
    // Syncs the log file for every batch committed since the last sync, then answers their callers.
    void SyncLoop();
    void SyncLogFile();
    // Copies committed pages from the log into the database file now and then, on its own connection,
    // so that no write waits for a checkpoint's disk syncs.
    void CheckpointLoop();
    // Runs the jobs in one transaction; false when nothing of it was committed.
    bool RunBatch(std::deque<WriteJob*>& batch);
    // Runs one job inside a savepoint of the open transaction; its own failure stays with it.
    void RunInSavepoint(WriteJob& job);

    std::string path;
    std::unique_ptr<ConnectionPool<SqliteConnection>> pool;
    std::unique_ptr<SqliteConnection> writer;
    std::mutex queueMutex;
    std::condition_variable queued;  // the writer waits for jobs here
    std::deque<WriteJob*> jobs;
    bool stopping = false;
    bool committedSinceCheckpoint = false;
    std::condition_variable stopped;  // wakes the checkpointer on shutdown
    std::thread writerThread;
    std::deque<std::deque<WriteJob*>> committed;  // batches waiting for the log sync
    bool writerDone = false;
    std::condition_variable syncWanted;  // the syncer waits for committed batches here
    int logFile = -1;                    // the log ("-wal") file, opened by the syncer when first needed
    std::thread syncThread;
    std::unique_ptr<SqliteConnection> checkpointer;
    std::thread checkpointThread;
};

}  // namespace riffline::server::storage
