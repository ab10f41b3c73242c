// Durability of the save store: a child process saves a numbered sequence and reports each save once it
// has returned; it is killed with SIGKILL at a varying moment, and every reported save must be in the
// file afterwards, which must open cleanly.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/save/SaveStore.h"
#include "engine/save/SaveTestSupport.h"

namespace engine {
namespace {

using savetest::TempFolder;
using savetest::TrackRecord;

// Long enough that a kill always lands while the child is still saving, short enough to stay bounded
// should a kill be lost.
constexpr int32_t MAX_SAVES = 3000;
// Only guards against a hung child; never reached when things work.
constexpr int PIPE_TIMEOUT_MS = 10000;

// Sizes vary so that saves split and grow pages rather than always rewriting one.
std::string TextFor(int32_t index) {
    return std::string(static_cast<size_t>(index % 7) * 300 + 1, 'a' + index % 26);
}

[[noreturn]] void RunWriter(const std::filesystem::path& file, int ackDescriptor) {
    Log::SetEchoToStderr(false);
    SaveStore store(file);
    for (int32_t index = 0; index < MAX_SAVES; ++index) {
        store.SaveInt("seq_" + std::to_string(index), index);
        store.SaveString("text_" + std::to_string(index), TextFor(index));
        store.SaveRecord("latest", TrackRecord{index, -index, index % 2 == 0});
        if (::write(ackDescriptor, &index, sizeof index) != static_cast<ssize_t>(sizeof index)) ::_exit(2);
    }
    ::_exit(0);
}

// Reads one acknowledgement; false at the end of the pipe or when the child stops answering.
bool ReadAck(int descriptor, int32_t& index) {
    pollfd waitFor{descriptor, POLLIN, 0};
    if (::poll(&waitFor, 1, PIPE_TIMEOUT_MS) <= 0) return false;
    return ::read(descriptor, &index, sizeof index) == static_cast<ssize_t>(sizeof index);
}

std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string answer = "could not open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            answer = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

struct KillMoment {
    // The kill comes after this many acknowledgements plus a random pause, so it lands at varying points
    // of a save: before, inside or after the commit.
    int32_t acksBeforeKill;
    int maxPauseMicros;
};

TEST(SaveStoreDurabilityTest, EverySaveAcknowledgedBeforeSigkillSurvivesAndTheFileIsIntact) {
    const std::vector<KillMoment> moments = {{1, 0}, {2, 1500}, {6, 3000}, {15, 800}, {30, 3000}};
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);

    for (const KillMoment& moment : moments) {
        SCOPED_TRACE("kill after " + std::to_string(moment.acksBeforeKill) + " acknowledgements");
        TempFolder folder;
        const std::filesystem::path file = folder / "save.db";
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            RunWriter(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);

        std::vector<int32_t> acks;
        int32_t index = 0;
        while (static_cast<int32_t>(acks.size()) < moment.acksBeforeKill && ReadAck(pipeEnds[0], index))
            acks.push_back(index);
        if (moment.maxPauseMicros > 0)
            ::usleep(std::uniform_int_distribution<int>(0, moment.maxPauseMicros)(random));
        ::kill(child, SIGKILL);
        // Acknowledgements already in the pipe were sent before the kill and count as promises too.
        while (ReadAck(pipeEnds[0], index)) acks.push_back(index);
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        ASSERT_GE(static_cast<int32_t>(acks.size()), moment.acksBeforeKill);
        for (size_t i = 0; i < acks.size(); ++i) ASSERT_EQ(acks[i], static_cast<int32_t>(i));

        EXPECT_EQ(IntegrityCheck(file), "ok");
        SaveStore store(file);
        const int32_t lastAcked = acks.back();
        for (int32_t i = 0; i <= lastAcked; ++i) {
            ASSERT_EQ(store.LoadInt("seq_" + std::to_string(i), -1), i) << "save " << i;
            ASSERT_EQ(store.LoadString("text_" + std::to_string(i), ""), TextFor(i)) << "save " << i;
        }
        // The record was overwritten each round: it holds the last acknowledged round, or the next one
        // whose save returned but whose acknowledgement the kill prevented.
        TrackRecord latest = store.LoadRecord<TrackRecord>("latest");
        EXPECT_GE(latest.salePrice, lastAcked);
        EXPECT_LE(latest.salePrice, lastAcked + 1);
        EXPECT_EQ(latest.listPrice, -latest.salePrice);
        EXPECT_FALSE(store.HasKey("seq_" + std::to_string(lastAcked + 2)));

        // The recovered file takes new saves as usual.
        store.SaveInt("after_crash", 1);
        EXPECT_EQ(store.LoadInt("after_crash", 0), 1);
    }
}

}  // namespace
}  // namespace engine
