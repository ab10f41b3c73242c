// The SQLite engine's single writer: concurrent writes are batched into shared transactions, yet each
// caller's write stands or falls alone, and a write started inside a write joins it.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "server/storage/Database.h"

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

TEST_F(SqliteWriterTest, ConcurrentWritesEachStandOrFallAlone) {
    constexpr int threads = 16, writesPerThread = 40;
    std::atomic<int> refusedSeen{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < writesPerThread; ++i) {
                const bool refuse = (t + i) % 3 == 0;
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

}  // namespace
}  // namespace riffline::server::test
