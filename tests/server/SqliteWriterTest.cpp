// The SQLite engine's single writer: concurrent writes are batched into shared transactions, yet each
// caller's write stands or falls alone, and a write started inside a write joins it. A caller may take its
// commit and wait for the disk sync apart from the write; the log stays bounded under constant load.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "server/storage/Database.h"
#include "server/storage/DeferredSync.h"
#include "server/storage/SqliteDatabase.h"

namespace riffline::server::test {
namespace {

class SqliteWriterTest : public testing::Test {
protected:
    void SetUp() override {
        db = storage::OpenDatabase("sqlite:" + dir.Path() + "/writer.db", 4);
        db->Write([](storage::Session& s) {
            s.ExecuteScript("CREATE TABLE counter (id INTEGER PRIMARY KEY, value INTEGER NOT NULL)");
            s.ExecuteScript("CREATE TABLE marks (id TEXT PRIMARY KEY)");
            s.Execute("INSERT INTO counter (id, value) VALUES (1, 0)");
        });
    }
    std::int64_t Count(const std::string& sql) {
        std::int64_t n = 0;
        db->Read([&](storage::Session& s) { n = s.Query(sql)[0].Int(0); });
        return n;
    }
    TempDir dir;
    std::unique_ptr<storage::Database> db;
};

// Half the writers take their commit and wait for its sync apart (as the service's answers do), half wait
// inside the write; every one of them must be answered, whatever batch it shared.
TEST_F(SqliteWriterTest, ConcurrentWritesEachStandOrFallAlone) {
    constexpr int threads = 48, writesPerThread = 40;
    std::atomic<int> refusedSeen{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < writesPerThread; ++i) {
                const bool refuse = (t + i) % 3 == 0;
                std::optional<storage::DeferredSync> deferred;
                if (t % 2 == 0) deferred.emplace(*db);
                try {
                    db->Write([&](storage::Session& s) {
                        const std::int64_t v = s.Query("SELECT value FROM counter WHERE id = 1")[0].Int(0);
                        s.Execute("UPDATE counter SET value = $1 WHERE id = 1", {v + 1});
                        s.Execute("INSERT INTO marks (id) VALUES ($1)",
                                  {std::to_string(t) + "-" + std::to_string(i)});
                        if (refuse) throw std::runtime_error("refused after writing");
                    });
                    EXPECT_FALSE(refuse);
                } catch (const std::runtime_error& e) {
                    EXPECT_TRUE(refuse) << e.what();
                    ++refusedSeen;
                }
                if (deferred && deferred->Pending()) {
                    std::promise<std::exception_ptr> durable;
                    db->WhenDurable(deferred->Needed(),
                                    [&](std::exception_ptr failure) { durable.set_value(failure); });
                    EXPECT_EQ(durable.get_future().get(), nullptr);
                }
            }
        });
    }
    for (auto& w : writers) w.join();
    int refused = 0;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < writesPerThread; ++i) refused += (t + i) % 3 == 0;
    EXPECT_EQ(refusedSeen.load(), refused);
    const int kept = threads * writesPerThread - refused;
    EXPECT_EQ(Count("SELECT value FROM counter WHERE id = 1"), kept);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM marks"), kept);
}

TEST_F(SqliteWriterTest, ACollidingWriteFailsAloneAndANestedWriteJoinsItsOuterOne) {
    db->Write([](storage::Session& s) { s.Execute("INSERT INTO marks (id) VALUES ('taken')"); });
    EXPECT_THROW(db->Write([](storage::Session& s) { s.Execute("INSERT INTO marks (id) VALUES ('taken')"); }),
                 storage::ConflictError);
    db->Write([&](storage::Session& s) {
        s.Execute("INSERT INTO marks (id) VALUES ('outer')");
        db->Write([](storage::Session& inner) { inner.Execute("INSERT INTO marks (id) VALUES ('inner')"); });
    });
    EXPECT_THROW(db->Write([&](storage::Session&) {
        db->Write([](storage::Session& inner) { inner.Execute("INSERT INTO marks (id) VALUES ('undone')"); });
        throw std::runtime_error("the outer write gives up");
    }),
                 std::runtime_error);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM marks WHERE id IN ('taken', 'outer', 'inner')"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM marks WHERE id = 'undone'"), 0);
}

TEST_F(SqliteWriterTest, ADeferredWriteHandsBackItsCommitAndIsToldWhenItIsDurable) {
    std::uint64_t first = 0, second = 0;
    {
        storage::DeferredSync deferred(*db);
        db->Write([](storage::Session& s) { s.Execute("INSERT INTO marks (id) VALUES ('first')"); });
        first = deferred.Needed();
        // A refused write read what the commits before it left: its answer waits for them too.
        EXPECT_THROW(db->Write([](storage::Session& s) {
            s.Execute("INSERT INTO marks (id) VALUES ('second')");
            throw std::runtime_error("refused");
        }),
                     std::runtime_error);
        second = deferred.Needed();
    }
    ASSERT_NE(first, 0u);
    EXPECT_GE(second, first);
    std::promise<std::exception_ptr> durable;
    db->WhenDurable(second, [&](std::exception_ptr failure) { durable.set_value(failure); });
    EXPECT_EQ(durable.get_future().get(), nullptr);
    // Once durable, a later wait for the same or an older commit is answered at once, on the caller's thread.
    const auto caller = std::this_thread::get_id();
    std::thread::id answeredOn;
    db->WhenDurable(first, [&](std::exception_ptr failure) {
        EXPECT_EQ(failure, nullptr);
        answeredOn = std::this_thread::get_id();
    });
    EXPECT_EQ(answeredOn, caller);
    // Outside a scope a write waits for its sync itself and leaves nothing to wait for.
    storage::DeferredSync unrelated(*db);
    auto other = storage::OpenDatabase("sqlite:" + dir.Path() + "/other.db", 1);
    other->Write([](storage::Session& s) { s.ExecuteScript("CREATE TABLE t (x INTEGER)"); });
    EXPECT_FALSE(unrelated.Pending());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM marks WHERE id IN ('first', 'second')"), 1);
}

// Readers that never stop would keep a passive checkpoint from ever starting the log over.
TEST(SqliteLogTest, TheLogStaysBoundedUnderConstantWritesAndReads) {
    TempDir dir;
    const std::string path = dir.Path() + "/busy.db";
    constexpr std::int64_t restartFrames = 64;
    storage::SqliteDatabase db(path, 4, restartFrames);
    db.Write([](storage::Session& s) {
        s.ExecuteScript("CREATE TABLE rows (id INTEGER PRIMARY KEY, payload TEXT NOT NULL)");
    });
    std::atomic<bool> writing{true};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (writing) db.Read([](storage::Session& s) { s.Query("SELECT MAX(id) FROM rows"); });
        });
    }
    // Each write adds a page and a half: a log never started over holds every one of them, and more.
    constexpr int writesPerThread = 3000;
    const std::string payload(6000, 'x');
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&] {
            // Not waiting for each sync keeps the writes coming as fast as the writer takes them.
            storage::DeferredSync deferred(db);
            for (int i = 0; i < writesPerThread; ++i) {
                db.Write([&](storage::Session& s) {
                    s.Execute("INSERT INTO rows (payload) VALUES ($1)", {payload});
                });
            }
        });
    }
    for (auto& w : writers) w.join();
    writing = false;
    for (auto& r : readers) r.join();
    std::int64_t rows = 0;
    db.Read([&](storage::Session& s) { rows = s.Query("SELECT COUNT(*) FROM rows")[0].Int(0); });
    EXPECT_EQ(rows, 4 * writesPerThread);
    const auto written = static_cast<std::uintmax_t>(rows) * payload.size();
    // A log never started over grows past twice the payload written (every page, plus its frames); one
    // started over stays far below it even when a busy machine makes some restarts wait for readers.
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), written) << "the log was never started over";
}

}  // namespace
}  // namespace riffline::server::test
