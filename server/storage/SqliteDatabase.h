// The SQLite engine: one database file in WAL mode and synchronous=FULL, so that an acknowledged
// transaction survives a crash. Reads run concurrently on a pool of connections. Writes go through one
// writer: a thread with its own connection that takes every write waiting, runs each inside a savepoint
// of one transaction and commits them together (group commit). So writers never wait on each other
// through SQLite's lock (no busy-handler sleeps inside the process) and one disk sync serves every write
// of a batch. Syncs run on threads of their own: the writer commits a batch into the log
// (synchronous=NORMAL) and goes on with the next one while the log file is synced; a sync covers every
// batch committed before it began, and a few may run at once, so a commit's sync starts without waiting
// for the one under way. A caller is answered only when the sync covering its commit has
// returned; inside a DeferredSync scope the caller gets its commit number back at once instead and waits
// for it with WhenDurable, so a thread is never held while the disk works. Either way nothing is
// acknowledged before it is on disk, and whatever an acknowledged write built on is in the log before it.
// Once a sync fails the log's state on disk is unknown: every write and every wait fails from then on
// (a restart recovers what the log holds). Checkpoints run beside the writer too, never inside a commit;
// when the log has grown long the writer finishes one between two batches and starts the log over, so
// the log stays bounded under any load.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"

namespace riffline::server::storage {

class SqliteConnection;

class SqliteDatabase : public Database {
public:
    // The log is started over once it holds `restartFrames` frames (4 KB each).
    static constexpr std::int64_t DEFAULT_RESTART_FRAMES = 65536;  // 256 MB
    // Turns off SQLite's process-wide allocation statistics, which count every allocation of every
    // connection under one lock: the writer and the readers would fight over it on every statement. Call
    // it first thing in a program that serves (SQLite allows it only before its first use, and while no
    // other thread uses SQLite); elsewhere SQLite keeps its statistics and nothing else changes.
    static void PrepareProcess();

    SqliteDatabase(std::string path, int poolSize, std::int64_t restartFrames = DEFAULT_RESTART_FRAMES);
    ~SqliteDatabase() override;

    Dialect GetDialect() const override { return Dialect::SQLITE; }
    void Read(const std::function<void(Session&)>& work) override;
    void Write(const std::function<void(Session&)>& work) override;
    bool HasOneWriter() const override { return true; }
    void WhenDurable(std::uint64_t commit, DurableCallback done) override;

private:
    // One caller's write, waiting for the writer.
    struct WriteJob {
        WriteJob(const std::function<void(Session&)>& work, bool deferred)
            : work(&work), deferred(deferred) {}
        const std::function<void(Session&)>* work;
        const bool deferred;       // released when committed; the caller waits for the sync itself
        std::uint64_t commit = 0;  // the batch's commit number, once committed
        std::exception_ptr failure;
        // Released once: when the job's batch is on disk (deferred: committed), or has failed.
        std::binary_semaphore answered{0};
        // Jobs this job's caller wakes once it is woken itself (see ReleaseAll).
        WriteJob* wakeNext[2] = {nullptr, nullptr};
    };

    // Answers every job of `jobs`. Waking a thread is costly (a system call, and on a virtual machine an
    // interrupt to another processor), so the answering thread wakes only the first caller; each caller
    // woken wakes two more before it goes on. The writer's time per batch no longer grows with its size,
    // and the last caller is woken after a handful of steps. No job is touched after the first release.
    static void ReleaseAll(const std::vector<WriteJob*>& jobs);
    static void WakeFollowers(const WriteJob& job);

    // A committed batch waiting for the sync of the log.
    struct CommittedBatch {
        std::uint64_t commit = 0;
        std::vector<WriteJob*> waiting;  // callers without a DeferredSync scope
    };

    void WriterLoop();
    // Takes the jobs waiting (at most a batch), waiting for one; empty once stopping with none left.
    std::vector<WriteJob*> NextBatch();
    // Hands a batch's jobs their commit number (queueMutex held): deferred ones are answered now, the
    // rest after the sync.
    void Committed(const std::vector<WriteJob*>& batch);
    // Syncs the log file for every batch committed since the last sync, then answers their callers.
    void SyncLoop();
    void AnswerSynced(std::deque<CommittedBatch>& batches, const std::exception_ptr& failure);
    void OpenLogFile();  // queueMutex held
    void SyncLogFile();
    // Copies committed pages from the log into the database file now and then, on its own connection,
    // so that no write waits for a checkpoint's disk syncs.
    void CheckpointLoop();
    // One passive checkpoint; returns the frames in the log (0 when it failed).
    std::int64_t CheckpointRound();
    // Runs the jobs in one transaction; false when nothing of it was committed.
    bool RunBatch(const std::vector<WriteJob*>& batch);
    // Runs one job inside a savepoint of the open transaction; its own failure stays with it.
    void RunInSavepoint(WriteJob& job);

    std::string path;
    const std::int64_t restartFrames;
    std::unique_ptr<ConnectionPool<SqliteConnection>> pool;
    std::unique_ptr<SqliteConnection> writer;
    // Callers queue their jobs under a lock of their own, so that queueing never waits for the writer
    // or a syncer busy with the commit state below.
    std::mutex jobsMutex;
    std::condition_variable queued;  // the writer waits for jobs here
    std::deque<WriteJob*> jobs;
    bool writerStopping = false;
    // The commit state: what is committed, what is durable, who waits for which sync.
    std::mutex queueMutex;
    bool stopping = false;
    bool committedSinceCheckpoint = false;
    bool restartWanted = false;       // the log is long: the writer restarts it before its next batch
    std::condition_variable stopped;  // wakes the checkpointer on shutdown
    std::thread writerThread;
    std::deque<CommittedBatch> committed;  // batches waiting for the log sync
    std::uint64_t lastCommitted = 0;
    std::uint64_t lastDurable = 0;                               // every commit up to this one is on disk
    std::exception_ptr syncFailure;                              // set for good by the first failed sync
    std::multimap<std::uint64_t, DurableCallback> durableWaits;  // by the commit they wait for
    bool writerDone = false;
    std::condition_variable syncWanted;  // the syncer waits for committed batches here
    int logFile = -1;                    // the log ("-wal") file, opened by a syncer when first needed
    std::vector<std::thread> syncThreads;
    std::unique_ptr<SqliteConnection> checkpointer;
    std::thread checkpointThread;
};

}  // namespace riffline::server::storage
