#include "server/storage/SqliteDatabase.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_map>
#include <utility>

#include "server/storage/DeferredSync.h"

namespace riffline::server::storage {

constexpr int BUSY_TIMEOUT_MS = 10000;

class SqliteConnection : public Session {
public:
    explicit SqliteConnection(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw StorageError("cannot open the SQLite database " + path + ": " + message);
        }
        // Waits only for another process's write, such as an admin command's.
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    }

    ~SqliteConnection() override {
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    Dialect GetDialect() const override { return Dialect::SQLITE; }

    // True outside any transaction (also after the engine abandoned one on its own).
    bool InAutocommit() const { return sqlite3_get_autocommit(db) != 0; }

    std::vector<Row> Query(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepare(sql, params);
        std::vector<Row> rows;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(rc, statement);
            Row row;
            const int columns = sqlite3_column_count(statement);
            row.values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL:
                        row.values.emplace_back(std::monostate{});
                        break;
                    case SQLITE_INTEGER:
                        row.values.emplace_back(std::int64_t{sqlite3_column_int64(statement, c)});
                        break;
                    case SQLITE_FLOAT:
                        row.values.emplace_back(sqlite3_column_double(statement, c));
                        break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        row.values.emplace_back(std::string(text, sqlite3_column_bytes(statement, c)));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        return rows;
    }

    std::int64_t Execute(std::string_view sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = Prepare(sql, params);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Fail(rc, statement);
        sqlite3_reset(statement);
        return sqlite3_changes64(db);
    }

    void ExecuteScript(std::string_view sql) override {
        char* error = nullptr;
        const std::string text(sql);
        const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw ConflictError("database busy: " + message);
            throw StorageError("SQLite: " + message);
        }
    }

    // Completes a checkpoint and waits (a short while at most) for the readers still using the log, so
    // that the next write transaction starts the log over from its beginning. False when readers or
    // another process kept it from completing; the log then simply grows until the next try.
    bool CheckpointForRestart(std::chrono::milliseconds patience) {
        auto deadline = std::chrono::steady_clock::now() + patience;
        // Readers are short: poll them briefly rather than sleeping in the engine's usual back-off.
        sqlite3_busy_handler(db, &WaitBriefly, &deadline);
        bool restarted = false;
        try {
            const std::vector<Row> result = Query("PRAGMA wal_checkpoint(RESTART)", {});
            restarted = !result.empty() && result[0].Int(0) == 0;
        } catch (const std::exception&) {
        }
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        return restarted;
    }

private:
    static int WaitBriefly(void* deadline, int) {
        if (std::chrono::steady_clock::now() >=
            *static_cast<std::chrono::steady_clock::time_point*>(deadline))
            return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        return 1;
    }

    // Statements are written with $N placeholders for both engines; SQLite reads them as ?N.
    static std::string ToSqliteText(std::string_view sql) {
        std::string out(sql);
        for (char& c : out) {
            if (c == '$') c = '?';
        }
        return out;
    }

    sqlite3_stmt* Prepare(std::string_view sql, const std::vector<SqlValue>& params) {
        auto found = statements.find(std::string(sql));
        sqlite3_stmt* statement = nullptr;
        if (found != statements.end()) {
            statement = found->second;
        } else {
            const std::string text = ToSqliteText(sql);
            const int rc = sqlite3_prepare_v3(db, text.c_str(), static_cast<int>(text.size()),
                                              SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (rc != SQLITE_OK)
                throw StorageError("SQLite cannot prepare a statement: " + std::string(sqlite3_errmsg(db)));
            statements.emplace(std::string(sql), statement);
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const SqlValue& v = params[i];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(v))
                rc = sqlite3_bind_null(statement, index);
            else if (auto* n = std::get_if<std::int64_t>(&v))
                rc = sqlite3_bind_int64(statement, index, *n);
            else if (auto* d = std::get_if<double>(&v))
                rc = sqlite3_bind_double(statement, index, *d);
            else {
                const auto& s = std::get<std::string>(v);
                rc = sqlite3_bind_text64(statement, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK)
                throw StorageError("SQLite cannot bind a parameter: " + std::string(sqlite3_errmsg(db)));
        }
        return statement;
    }

    [[noreturn]] void Fail(int rc, sqlite3_stmt* statement) {
        const std::string message = sqlite3_errmsg(db);
        const int extended = sqlite3_extended_errcode(db);
        sqlite3_reset(statement);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || extended == SQLITE_CONSTRAINT_UNIQUE ||
            extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
            throw ConflictError("SQLite: " + message);
        }
        throw StorageError("SQLite: " + message);
    }

    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

namespace {

// Jobs taken into one transaction at most; a larger queue is served by the next batch.
constexpr std::size_t MAX_BATCH = 256;
// Runs of a job that collided (a unique key taken by an earlier job of the batch, say).
constexpr int ATTEMPTS = 4;
// Log syncs that may run at once. A sync returns once everything written to the log before it began is
// on disk, whatever other syncs are doing, so a commit need not wait for the sync already under way to
// finish before its own starts: under load its wait is about one sync, not one and a half.
constexpr int SYNC_THREADS = 4;
// A passive checkpoint beside the writer copies frames into the database but cannot restart a log that
// keeps being written; so once the log is long the writer itself, between two batches, finishes the
// checkpoint and starts the log over. Before that the checkpointer runs up to CATCH_UP_ROUNDS rounds
// back to back, stopping after one shorter than QUICK_ROUND, so that little is left for the writer.
constexpr int CATCH_UP_ROUNDS = 4;
constexpr std::chrono::milliseconds QUICK_ROUND{5};
// How long the writer waits for readers still using the log before it gives the restart up.
constexpr std::chrono::milliseconds RESTART_PATIENCE{20};

// Set on the writer thread, so that a write started inside a write joins it instead of waiting on itself.
thread_local bool onWriterThread = false;

std::string DescribeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "the SQLite log could not be synced";
    }
}

}  // namespace

void SqliteDatabase::PrepareProcess() {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

SqliteDatabase::SqliteDatabase(std::string path, int poolSize, std::int64_t restartFrames)
    : path(std::move(path)), restartFrames(restartFrames) {
    pool = std::make_unique<ConnectionPool<SqliteConnection>>(
        poolSize, [p = this->path] { return std::make_unique<SqliteConnection>(p); });
    // Open the writer's connection now so that a bad path is reported at start-up.
    writer = std::make_unique<SqliteConnection>(this->path);
    // The writer's commits land in the log unsynced; the syncer makes them durable before any answer.
    // The writer keeps every page it touches in a cache of its own (64 MB) rather than reading them back.
    writer->ExecuteScript(
        "PRAGMA wal_autocheckpoint=0; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536;");
    checkpointer = std::make_unique<SqliteConnection>(this->path);
    writerThread = std::thread([this] { WriterLoop(); });
    for (int i = 0; i < SYNC_THREADS; ++i) syncThreads.emplace_back([this] { SyncLoop(); });
    checkpointThread = std::thread([this] { CheckpointLoop(); });
}

SqliteDatabase::~SqliteDatabase() {
    {
        std::lock_guard lock(queueMutex);
        stopping = true;
    }
    {
        std::lock_guard lock(jobsMutex);
        writerStopping = true;
    }
    queued.notify_all();
    stopped.notify_all();
    writerThread.join();
    {
        std::lock_guard lock(queueMutex);
        writerDone = true;
    }
    syncWanted.notify_all();
    for (auto& thread : syncThreads) thread.join();
    checkpointThread.join();
    if (logFile >= 0) ::close(logFile);
}

void SqliteDatabase::ReleaseAll(const std::vector<WriteJob*>& jobs) {
    const std::size_t count = jobs.size();
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t branch = 0; branch < 2; ++branch) {
            const std::size_t next = 2 * i + 1 + branch;
            jobs[i]->wakeNext[branch] = next < count ? jobs[next] : nullptr;
        }
    }
    if (count > 0) jobs[0]->answered.release();
}

void SqliteDatabase::WakeFollowers(const WriteJob& job) {
    // A follower may be gone as soon as it is released: nothing of it is touched afterwards.
    for (WriteJob* follower : job.wakeNext) {
        if (follower) follower->answered.release();
    }
}

void SqliteDatabase::SyncLoop() {
    pthread_setname_np(pthread_self(), "sqlite-sync");
    std::unique_lock lock(queueMutex);
    for (;;) {
        syncWanted.wait(lock, [&] { return writerDone || !committed.empty(); });
        if (committed.empty()) return;  // the writer has stopped and everything is answered
        std::deque<CommittedBatch> batches;
        batches.swap(committed);
        std::exception_ptr failure = syncFailure;
        if (!failure) {
            try {
                OpenLogFile();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.unlock();
        if (!failure) {
            try {
                SyncLogFile();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        AnswerSynced(batches, failure);
        lock.lock();
    }
}

void SqliteDatabase::AnswerSynced(std::deque<CommittedBatch>& batches, const std::exception_ptr& failure) {
    std::vector<DurableCallback> done;
    {
        std::lock_guard lock(queueMutex);
        if (failure && !syncFailure) {
            std::fprintf(stderr, "riffline-server: %s; no write is acknowledged from now on\n",
                         DescribeFailure(failure).c_str());
        }
        if (failure) {
            syncFailure = failure;
        } else {
            // This sync covers everything committed before it began, also what a slower sync still holds.
            lastDurable = std::max(lastDurable, batches.back().commit);
        }
        // After a failure nothing waiting can become durable any more.
        const auto end = failure ? durableWaits.end() : durableWaits.upper_bound(lastDurable);
        for (auto it = durableWaits.begin(); it != end; ++it) done.push_back(std::move(it->second));
        durableWaits.erase(durableWaits.begin(), end);
    }
    std::vector<WriteJob*> answered;
    for (auto& batch : batches) {
        for (WriteJob* job : batch.waiting) {
            if (failure) job->failure = failure;
            answered.push_back(job);
        }
    }
    ReleaseAll(answered);
    for (auto& callback : done) callback(failure);
}

void SqliteDatabase::WhenDurable(std::uint64_t commit, DurableCallback done) {
    std::unique_lock lock(queueMutex);
    if (commit > lastDurable && !syncFailure) {
        durableWaits.emplace(commit, std::move(done));
        return;
    }
    const std::exception_ptr failure = commit > lastDurable ? syncFailure : nullptr;
    lock.unlock();
    done(failure);
}

void SqliteDatabase::OpenLogFile() {
    if (logFile >= 0) return;
    // The log exists once a batch was committed into it. Its directory entry is made durable once.
    logFile = ::open((path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (logFile < 0)
        throw StorageError("cannot open the SQLite log " + path + "-wal: " + std::strerror(errno));
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

void SqliteDatabase::SyncLogFile() {
    if (::fdatasync(logFile) != 0)
        throw StorageError(std::string("cannot sync the SQLite log: ") + std::strerror(errno));
}

void SqliteDatabase::CheckpointLoop() {
    constexpr auto period = std::chrono::milliseconds(100);
    std::unique_lock lock(queueMutex);
    while (!stopped.wait_for(lock, period, [&] { return stopping; })) {
        // While a restart is pending the writer does the checkpointing.
        if (!committedSinceCheckpoint || restartWanted) continue;
        committedSinceCheckpoint = false;
        lock.unlock();
        const bool restart = CheckpointRound() >= restartFrames;
        if (restart) {
            // What the writer has left to copy is what was written during the last round: repeat
            // the rounds while they take long, so that the writer's part stays short.
            for (int round = 1; round < CATCH_UP_ROUNDS; ++round) {
                const auto started = std::chrono::steady_clock::now();
                CheckpointRound();
                if (std::chrono::steady_clock::now() - started < QUICK_ROUND) break;
            }
        }
        lock.lock();
        if (restart) restartWanted = true;
    }
}

std::int64_t SqliteDatabase::CheckpointRound() {
    try {
        // Passive: copies what no reader still needs and never blocks the writer or the readers.
        const std::vector<Row> result = checkpointer->Query("PRAGMA wal_checkpoint(PASSIVE)", {});
        return result.empty() ? 0 : result[0].Int(1);
    } catch (const std::exception&) {
        return 0;  // the next round tries again; the log only grows meanwhile
    }
}

void SqliteDatabase::Read(const std::function<void(Session&)>& work) {
    auto lease = pool->Acquire();
    SqliteConnection& connection = **lease;
    connection.ExecuteScript("BEGIN");
    try {
        work(connection);
        connection.ExecuteScript("COMMIT");
    } catch (...) {
        try {
            connection.ExecuteScript("ROLLBACK");
        } catch (...) {
            lease->MarkBroken();
        }
        throw;
    }
}

void SqliteDatabase::Write(const std::function<void(Session&)>& work) {
    if (onWriterThread) {
        // Already inside the writer's transaction: the nested work becomes part of it.
        work(*writer);
        return;
    }
    DeferredSync* deferral = DeferredSync::Current(*this);
    WriteJob job(work, deferral != nullptr);
    {
        std::lock_guard lock(jobsMutex);
        jobs.push_back(&job);
    }
    queued.notify_one();
    // Each caller waits on its own job, so answering a batch wakes its callers and nobody else.
    job.answered.acquire();
    WakeFollowers(job);
    // Even a refused write read the state of the commits before it: its answer waits for their sync too.
    if (deferral && job.commit != 0) deferral->Need(job.commit);
    if (job.failure) std::rethrow_exception(job.failure);
}

void SqliteDatabase::WriterLoop() {
    pthread_setname_np(pthread_self(), "sqlite-writer");
    onWriterThread = true;
    for (;;) {
        std::vector<WriteJob*> batch = NextBatch();
        if (batch.empty()) return;  // stopping, and nothing left to write
        std::unique_lock lock(queueMutex);
        if (const std::exception_ptr failure = syncFailure) {
            for (WriteJob* job : batch) job->failure = failure;
            ReleaseAll(batch);
            continue;
        }
        if (restartWanted) {
            lock.unlock();
            // Little is left to copy after the checkpointer's rounds, so the batch waits only briefly.
            writer->CheckpointForRestart(RESTART_PATIENCE);
            lock.lock();
            restartWanted = false;  // the checkpointer may go on
        }
        lock.unlock();
        const bool kept = RunBatch(batch);
        // Nothing reached the log: the callers learn it at once.
        if (!kept) ReleaseAll(batch);
        lock.lock();
        if (kept) Committed(batch);
    }
}

std::vector<SqliteDatabase::WriteJob*> SqliteDatabase::NextBatch() {
    std::vector<WriteJob*> batch;
    std::unique_lock lock(jobsMutex);
    queued.wait(lock, [&] { return writerStopping || !jobs.empty(); });
    const std::size_t count = std::min(jobs.size(), MAX_BATCH);
    batch.assign(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(count));
    jobs.erase(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(count));
    return batch;
}

void SqliteDatabase::Committed(const std::vector<WriteJob*>& batch) {
    CommittedBatch entry;
    entry.commit = ++lastCommitted;
    std::vector<WriteJob*> deferred;
    for (WriteJob* job : batch) {
        job->commit = entry.commit;
        (job->deferred ? deferred : entry.waiting).push_back(job);
    }
    ReleaseAll(deferred);
    committed.push_back(std::move(entry));
    committedSinceCheckpoint = true;
    syncWanted.notify_one();
}

bool SqliteDatabase::RunBatch(const std::vector<WriteJob*>& batch) {
    auto failAll = [&](std::exception_ptr failure) {
        for (WriteJob* job : batch) job->failure = failure;
    };
    try {
        // Waits (busy timeout) only for another process's write, such as an admin command's.
        writer->ExecuteScript("BEGIN IMMEDIATE");
    } catch (...) {
        failAll(std::current_exception());
        return false;
    }
    for (WriteJob* job : batch) {
        RunInSavepoint(*job);
        if (writer->InAutocommit()) {
            // The engine gave up the whole transaction (disk full, I/O error): nothing of the batch stays.
            failAll(std::make_exception_ptr(StorageError("SQLite rolled back the write transaction")));
            return false;
        }
    }
    try {
        writer->ExecuteScript("COMMIT");
        return true;
    } catch (...) {
        failAll(std::current_exception());
        try {
            writer->ExecuteScript("ROLLBACK");
        } catch (...) {
        }
        return false;
    }
}

void SqliteDatabase::RunInSavepoint(WriteJob& job) {
    for (int attempt = 1;; ++attempt) {
        writer->Execute("SAVEPOINT job", {});
        try {
            (*job.work)(*writer);
            writer->Execute("RELEASE job", {});
            job.failure = nullptr;
            return;
        } catch (const ConflictError&) {
            job.failure = std::current_exception();
        } catch (...) {
            job.failure = std::current_exception();
            attempt = ATTEMPTS;
        }
        if (writer->InAutocommit()) return;
        // Undo this job's changes only; the jobs before it in the batch keep theirs.
        try {
            writer->Execute("ROLLBACK TO job", {});
            writer->Execute("RELEASE job", {});
        } catch (...) {
            return;
        }
        if (attempt >= ATTEMPTS) return;
    }
}

}  // namespace riffline::server::storage
