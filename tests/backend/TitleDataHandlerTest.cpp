// The title-data answer: the gate flags from CONFIG_GAME, the copy into the save store, and what the
// service's data may not overwrite.
#include <gtest/gtest.h>

#include "backend/TitleDataHandler.h"
#include "core/LoginMethod.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/save/SaveStore.h"
#include "support/TempFolder.h"

namespace {

using nlohmann::json;

class TitleDataHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        SaveData::Open(dir.path());
    }
    void TearDown() override { SaveData::Close(); }
    static json Data(const std::string& config) {
        return {{"CONFIG_GAME", config}, {"track_a", R"({"gradeC":1})"}, {"NEWS_BANNER", "hello"}};
    }
    testsupport::TempFolder dir;
};

TEST_F(TitleDataHandlerTest, TheGateFollowsMaintenanceAndTheLowestBuildNumber) {
    struct Case {
        const char* config;
        bool maintenance, old;
    };
    const Case cases[] = {
        {R"({"maintenance":false,"version":"1.0","buildNumber":7})", false, false},   // equal: not old
        {R"({"maintenance":false,"version":"1.0","buildNumber":8})", false, true},    // newer
        {R"({"maintenance":true,"version":"1.0","buildNumber":99})", true, true},     // both
        {R"({"maintenance":false,"version":"1.0","buildNumber":-3})", false, false},  // older
        {R"({"maintenance":false,"version":"1.0","buildNumber":99999999999})", false,
         true},  // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        auto gate = TitleDataHandler::Apply(Data(c.config), 7);
        ASSERT_TRUE(gate) << gate.error().message;
        EXPECT_EQ(gate->isMaintenance, c.maintenance);
        EXPECT_EQ(gate->isOldVersion, c.old);
        EXPECT_EQ(SaveData::Store().LoadString("track_a", ""), R"({"gradeC":1})");
    }
}

TEST_F(TitleDataHandlerTest, AMalformedConfigurationCopiesNothing) {
    const char* configs[] = {"not json",
                             "[1,2]",
                             R"({"version":"1","buildNumber":1})",
                             R"({"maintenance":"no","version":"1","buildNumber":1})",
                             R"({"maintenance":false,"buildNumber":1})",
                             R"({"maintenance":false,"version":"1","buildNumber":"12"})",
                             R"({"maintenance":false,"version":"1","buildNumber":1.5})"};
    for (const char* config : configs) {
        SCOPED_TRACE(config);
        auto gate = TitleDataHandler::Apply(Data(config), 7);
        ASSERT_FALSE(gate);
        EXPECT_FALSE(gate.error().message.empty());
        EXPECT_FALSE(SaveData::Store().HasKey("track_a"));
    }
    EXPECT_FALSE(TitleDataHandler::Apply(json{{"track_a", "{}"}}, 7)) << "no CONFIG_GAME at all";
    EXPECT_FALSE(SaveData::Store().HasKey("track_a"));
}

TEST_F(TitleDataHandlerTest, TheServiceCannotOverwriteTheGamesOwnValues) {
    engine::SaveStore& store = SaveData::Store();
    store.SaveString("stats_song", R"({"score":1})");
    store.SaveEnum("LOGIN_METHOD", LoginMethod::GOOGLE);
    store.SaveInt("custom_counter", 5);
    json data = Data(R"({"maintenance":false,"version":"1","buildNumber":1})");
    data["stats_song"] = R"({"score":999999})";
    data["unlock_song"] = R"({"salePrice":0})";
    data["LOGIN_METHOD"] = "1";
    data["PLAYFAB_ID"] = "someone-else";
    data["custom_counter"] = "text now";
    data["pendingTrackResults"] = "[]";
    auto gate = TitleDataHandler::Apply(data, 7);
    ASSERT_TRUE(gate) << gate.error().message;
    EXPECT_EQ(store.LoadString("stats_song", ""), R"({"score":1})");
    EXPECT_FALSE(store.HasKey("unlock_song"));
    EXPECT_EQ(store.LoadEnum("LOGIN_METHOD", LoginMethod::NO_METHOD), LoginMethod::GOOGLE);
    EXPECT_FALSE(store.HasKey("PLAYFAB_ID"));
    EXPECT_EQ(store.LoadInt("custom_counter", 0), 5) << "a key of another type keeps its value";
    EXPECT_EQ(store.LoadString("NEWS_BANNER", ""), "hello");
    EXPECT_FALSE(store.HasKey("pendingTrackResults")) << "the queue of unsent results is the game's";
    EXPECT_EQ(gate->skipped, 6);
}

}  // namespace
