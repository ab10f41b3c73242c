// Result submission: ScoreManager::UploadScore sends the play to "submitTrackResult", counts the play,
// reports it to analytics, and keeps what the backend answers. End to end against the real title
// service, and against a small server answering crafted results for the ways an answer can be wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "BackendTestSupport.h"
#include "backend/DebugSignIn.h"
#include "backend/PendingResults.h"
#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "engine/net/Analytics.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/ScoreManager.h"
#include "records/Track.h"

namespace {

using backendtest::PumpUntil;
using Quillon::SO::FloatAsset;
using Quillon::SO::IntAsset;
using testsupport::TestHttpServer;

constexpr const char* TRACK = "through_the_mist";
const std::string STATS_KEY = std::string("stats_") + TRACK;
const std::string RATE_US = std::string(ToKey(PersistIdentifier::RATE_US_COUNT));

// A scene with the shell and a scoring component whose play is set by the test.
class UploadScoreScene {
public:
    UploadScoreScene() {
        engine::AuthoringScope scope;
        shell = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        sm = engine::GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
        sm->score = Quillon::SO::FloatReference(score);
        sm->perfect = Quillon::SO::IntReference(perfect);
        sm->good = Quillon::SO::IntReference(good);
        sm->fair = Quillon::SO::IntReference(fair);
        sm->missed = Quillon::SO::IntReference(missed);
        sm->streak = Quillon::SO::IntReference(std::make_shared<IntAsset>());
        sm->multiplier = Quillon::SO::IntReference(std::make_shared<IntAsset>());
        sm->scoreUploadedEvent = uploaded;
        auto world = std::make_shared<World>();
        world->worldId = "free";
        auto track = std::make_shared<Track>();
        track->identifier = TRACK;
        track->world = world;
        sm->selectedTrackSource = [track] { return std::shared_ptr<const Track>(track); };
        auto* listener =
            engine::GameObject::Create("listener")->AddComponent<Quillon::SO::GameEventListener>();
        listener->gameEvent = uploaded;
        listener->response.Add([this] { ++uploads; });
    }
    // The play: score (shared float), the longest streak, then the four counts.
    void Play(float points, int streak, int p, int g, int f, int m) {
        sm->ResetStreak();
        for (int i = 0; i < streak; ++i) sm->AddStreak();
        score->value = points;
        perfect->value = p;
        good->value = g;
        fair->value = f;
        missed->value = m;
    }

    GameManager* shell = nullptr;
    ScoreManager* sm = nullptr;
    std::shared_ptr<FloatAsset> score = std::make_shared<FloatAsset>();
    std::shared_ptr<IntAsset> perfect = std::make_shared<IntAsset>(), good = std::make_shared<IntAsset>(),
                              fair = std::make_shared<IntAsset>(), missed = std::make_shared<IntAsset>();
    std::shared_ptr<Quillon::SO::GameEvent> uploaded =
        std::make_shared<Quillon::SO::GameEvent>("scoreUploadedEvent");
    int uploads = 0;
};

class UploadScoreServiceTest : public backendtest::EmbeddedBackendTest {
protected:
    void SetUp() override {
        EmbeddedBackendTest::SetUp();
        engine::Analytics::ClearCaptured();
        ASSERT_TRUE(engine::Analytics::OpenFile(dir.path() / "data" / "analytics.jsonl"));
        scene = std::make_unique<UploadScoreScene>();
        bool signedIn = false;
        DebugSignIn::Run("upload-score", [&](const LoginResult&) { signedIn = true; }, {});
        ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
    }
    void TearDown() override {
        engine::Analytics::CloseFile();
        scene.reset();
        EmbeddedBackendTest::TearDown();
    }
    engine::Runtime runtime;
    std::unique_ptr<UploadScoreScene> scene;
};

TEST_F(UploadScoreServiceTest, AFirstPlayIsANewBestAndTheSamePlayAgainIsNot) {
    const std::string expected =
        R"({"trackIdentifier":"through_the_mist","score":1000,"grade":0,"maxStreak":40,"perfect":40,"good":10,"fair":2,"missed":3})";
    const std::string playerId = SaveData::Store().LoadString(ToKey(PersistIdentifier::PLAYFAB_ID), "");
    ASSERT_FALSE(playerId.empty());

    scene->Play(1000.7f, 40, 40, 10, 2, 3);  // counts the demo track can hold
    scene->sm->UploadScore();
    EXPECT_EQ(SaveData::Store().LoadInt(RATE_US, 0), 1) << "counted before the backend answers";
    ASSERT_TRUE(PumpUntil([&] { return scene->uploads == 1; }));
    EXPECT_TRUE(scene->shell->isNewHighestScore);
    EXPECT_EQ(scene->shell->trackStats.ToJson(), expected);
    EXPECT_EQ(SaveData::Store().LoadString(STATS_KEY, "{}"), expected);
    for (const std::string& line :
         {std::string("Begin to upload track result"),
          std::string("SubmitTrackResult: Success. trackId: ") + TRACK,
          std::string("SubmitTrackResult JSON response:\n{"), "stats json: " + expected,
          std::string("Server track identifier: ") + TRACK}) {
        EXPECT_TRUE(engine::Log::Contains(line)) << line;
    }

    const auto events = engine::Analytics::Captured();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "CompleteTrack");
    EXPECT_EQ(
        events[0]["parameters"],
        (nlohmann::ordered_json{{"playerId", playerId}, {"trackIdentifier", TRACK}, {"world", "free"}}));
    std::ifstream file(dir.path() / "data" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    EXPECT_NE(line.find("\"CompleteTrack\""), std::string::npos);

    engine::Log::ClearCaptured();
    scene->sm->UploadScore();
    ASSERT_TRUE(PumpUntil([&] { return scene->uploads == 2; }));
    EXPECT_FALSE(scene->shell->isNewHighestScore);
    EXPECT_EQ(scene->shell->trackStats.ToJson(), expected);
    EXPECT_EQ(SaveData::Store().LoadString(STATS_KEY, "{}"), expected);
    EXPECT_FALSE(engine::Log::Contains("stats json: "));
    EXPECT_EQ(SaveData::Store().LoadInt(RATE_US, 0), 2);
}

TEST_F(UploadScoreServiceTest, WithTheServiceDownThePlayEndsLocallyAndIsSubmittedOnceAtTheNextSignIn) {
    auto gone = backendtest::StopHoldingThePort(backend);
    scene->Play(500, 10, 10, 0, 0, 0);
    scene->sm->UploadScore();
    EXPECT_EQ(SaveData::Store().LoadInt(RATE_US, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return scene->uploads == 1; })) << "the play ends without an answer";
    EXPECT_FALSE(scene->sm->ResultSubmitted());
    EXPECT_EQ(scene->shell->trackStats, Stats(TRACK, 500, -1, 10, 10, 0, 0, 0))
        << "the local result, ungraded";
    EXPECT_TRUE(scene->shell->isNewHighestScore) << "a first result above 0 is the local best";
    EXPECT_EQ(Stats::FromJson(SaveData::Store().LoadString(STATS_KEY, "{}")).score, 500);
    ASSERT_EQ(PendingResults::Load().size(), 1u);
    bool loggedAsError = false;
    for (const engine::LogEntry& entry : engine::Log::Captured()) {
        loggedAsError |= entry.level == engine::LogLevel::Error &&
                         entry.message.find("Connection error") != std::string::npos;
    }
    EXPECT_TRUE(loggedAsError);

    // The next start: the service is back and the game signs in; the queued result goes once.
    StartService();
    int settled = 0;
    bool signedIn = false;
    DebugSignIn::Run("upload-score", [&](const LoginResult&) { signedIn = true; }, {});
    ASSERT_TRUE(PumpUntil([&] { return signedIn && engine::Log::Contains("was submitted and graded"); }));
    PendingResults::SubmitAll([&] { ++settled; });  // nothing is left to send
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(settled, 0);
    EXPECT_TRUE(PendingResults::Load().empty());
    const Stats graded = Stats::FromJson(SaveData::Store().LoadString(STATS_KEY, "{}"));
    EXPECT_EQ(graded.score, 500);
    EXPECT_GE(graded.grade, 0) << "the kept best is now the graded one";
}

// A small server that signs in and answers "submitTrackResult" with a crafted function result.
class UploadScoreAnswerTest : public backendtest::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/Client/LoginWithCustomID") {
                TestHttpServer::SuccessEnvelope(
                    res, R"({"PlayFabId":"P1","SessionTicket":"T","NewlyCreated":true})");
            } else {
                std::lock_guard lock(mutex);
                TestHttpServer::SuccessEnvelope(
                    res, R"({"FunctionName":"submitTrackResult","Revision":1,"FunctionResult":)" +
                             functionResult + "}");
            }
        });
        PointAt(server.url());
        scene = std::make_unique<UploadScoreScene>();
        bool signedIn = false;
        DebugSignIn::Run("crafted", [&](const LoginResult&) { signedIn = true; }, {});
        ASSERT_TRUE(PumpUntil([&] { return signedIn; }));
    }
    void TearDown() override {
        scene.reset();
        BackendTest::TearDown();
    }
    void Answer(const std::string& result) {
        std::lock_guard lock(mutex);
        functionResult = result;
    }
    // Uploads the play and runs completions until the answer has been handled.
    void UploadAndWait() {
        engine::Log::ClearCaptured();
        scene->sm->UploadScore();
        ASSERT_TRUE(PumpUntil([] { return engine::Log::Contains("SubmitTrackResult JSON response:"); }));
    }

    engine::Runtime runtime;
    TestHttpServer server;
    std::mutex mutex;
    std::string functionResult = "null";
    std::unique_ptr<UploadScoreScene> scene;
};

std::string Result(const std::string& isNew, const std::string& score, const std::string& extra = "") {
    return R"({"isNewHighestScore":)" + isNew + R"(,"trackIdentifier":"through_the_mist","score":)" + score +
           R"(,"grade":3,"maxStreak":40,"perfect":50,"good":10,"fair":2)" + extra + "}";
}

TEST_F(UploadScoreAnswerTest, AMissingKeyOrAWrongTypeEndsThePlayWithTheLocalResultAndQueuesIt) {
    const std::string missedOk = R"(,"missed":3)";
    const std::string answers[] = {
        R"({"trackIdentifier":"through_the_mist","score":1,"grade":3,"maxStreak":1,"perfect":1,"good":0,"fair":0,"missed":0})",
        Result("\"true\"", "1000", missedOk),  // a text, not a boolean
        Result("1", "1000", missedOk),         // a number, not a boolean
        Result("null", "1000", missedOk),
        Result("true", "1000"),              // "missed" absent
        Result("true", "1000.5", missedOk),  // a float instead of an integer
        Result("true", "1000.0", missedOk),
        Result("true", "\"1000\"", missedOk),
        Result("true", "18446744073709551615", missedOk),  // beyond 64 signed bits
        R"({"isNewHighestScore":true,"score":1000,"grade":3,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3})",
        "null",
        R"("just text")",
        "[1,2,3]",
    };
    // A better result is kept already, so the local result of the play is no new best.
    const std::string previousBest = Stats(TRACK, 5000, 4, 90, 90, 0, 0, 0).ToJson();
    SaveData::Store().SaveString(STATS_KEY, previousBest);
    scene->Play(1000, 40, 50, 10, 2, 3);
    int count = 0;
    for (const std::string& answer : answers) {
        scene->shell->isNewHighestScore = true;
        Answer(answer);
        UploadAndWait();
        ASSERT_TRUE(PumpUntil([&] { return scene->uploads == count + 1; })) << answer;
        ++count;
        // The play ends all the same, with its local result marked as not submitted.
        EXPECT_EQ(scene->shell->trackStats, Stats(TRACK, 1000, -1, 40, 50, 10, 2, 3)) << answer;
        EXPECT_FALSE(scene->sm->ResultSubmitted()) << answer;
        EXPECT_FALSE(scene->shell->isNewHighestScore) << answer;
        EXPECT_EQ(SaveData::Store().LoadString(STATS_KEY, ""), previousBest) << answer;
        EXPECT_FALSE(engine::Log::Contains("Server track identifier")) << answer;
        EXPECT_EQ(SaveData::Store().LoadInt(RATE_US, 0), count) << answer;
        EXPECT_EQ(PendingResults::Load().size(), static_cast<size_t>(count)) << answer;
    }
}

TEST_F(UploadScoreAnswerTest, TheAnswerIsReadAsTheBackendGivesIt) {
    struct Case {
        std::string answer;
        std::string stats;  // the shell's result afterwards
        bool isNew;
        std::string logged;  // the server track identifier line
    };
    const Case cases[] = {
        {Result("true", "1000", R"(,"missed":3)"),
         R"({"trackIdentifier":"through_the_mist","score":1000,"grade":3,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3})",
         true, "Server track identifier: through_the_mist"},
        // Integers are taken as their low 32 bits: 2^32 + 1000 and -1.
        {R"({"isNewHighestScore":true,"trackIdentifier":"through_the_mist","score":4294968296,"grade":-1,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3})",
         R"({"trackIdentifier":"through_the_mist","score":1000,"grade":-1,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3})",
         true, "Server track identifier: through_the_mist"},
        // Another identifier is only logged; a number stands as its text.
        {R"({"isNewHighestScore":true,"trackIdentifier":42,"score":7,"grade":1,"maxStreak":1,"perfect":1,"good":0,"fair":0,"missed":0})",
         R"({"trackIdentifier":"42","score":7,"grade":1,"maxStreak":1,"perfect":1,"good":0,"fair":0,"missed":0})",
         true, "Server track identifier: 42"},
    };
    for (const Case& c : cases) {
        Answer(c.answer);
        const int uploadsBefore = scene->uploads;
        UploadAndWait();
        EXPECT_EQ(scene->uploads, uploadsBefore + 1) << c.answer;
        EXPECT_EQ(scene->shell->trackStats.ToJson(), c.stats) << c.answer;
        EXPECT_EQ(scene->shell->isNewHighestScore, c.isNew) << c.answer;
        EXPECT_EQ(SaveData::Store().LoadString(STATS_KEY, ""), c.stats)
            << "kept under the identifier that was sent";
        EXPECT_TRUE(engine::Log::Contains(c.logged)) << c.answer;
    }

    // Not a new best: the flag goes down and the kept best stays as it was.
    const std::string kept = SaveData::Store().LoadString(STATS_KEY, "");
    Answer(Result("false", "5", R"(,"missed":3)"));
    UploadAndWait();
    EXPECT_FALSE(scene->shell->isNewHighestScore);
    EXPECT_EQ(scene->shell->trackStats.score, 5);
    EXPECT_EQ(SaveData::Store().LoadString(STATS_KEY, ""), kept);
}

TEST_F(UploadScoreAnswerTest, TheScoreIsSentCutTowardZero) {
    Answer(Result("false", "1234", R"(,"missed":3)"));
    scene->Play(1234.9f, 40, 50, 10, 2, 3);
    UploadAndWait();
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(
        requests.back().body,
        R"({"FunctionName":"submitTrackResult","FunctionParameter":{"trackIdentifier":"through_the_mist","score":1234,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3},"GeneratePlayStreamEvent":true})");

    struct Case {
        float score;
        int32_t sent;
    };
    const Case cases[] = {{1234.9f, 1234},
                          {-3.7f, -3},
                          {0.99f, 0},
                          {std::nanf(""), 0},
                          {1e12f, std::numeric_limits<int32_t>::max()},
                          {-1e12f, std::numeric_limits<int32_t>::min()}};
    for (const Case& c : cases) EXPECT_EQ(ScoreManager::ScoreForUpload(c.score), c.sent) << c.score;
}

TEST_F(UploadScoreAnswerTest, WithoutATrackNothingIsSentOrCounted) {
    scene->sm->selectedTrackSource = [] { return std::shared_ptr<const Track>(); };
    const size_t sent = server.requests().size();
    scene->sm->UploadScore();
    engine::MainThreadQueue::Drain();
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_EQ(SaveData::Store().LoadInt(RATE_US, 0), 0);
}

}  // namespace
