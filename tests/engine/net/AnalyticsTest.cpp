#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/net/Analytics.h"
#include "support/TempFolder.h"

namespace {

TEST(AnalyticsTest, AppendsEachEventAsOneJsonLine) {
    testsupport::TempFolder dir;
    const auto file = dir.path() / "data" / "analytics.jsonl";
    engine::Analytics::ClearCaptured();
    ASSERT_TRUE(engine::Analytics::OpenFile(file));
    std::vector<std::string> forwarded;
    engine::Analytics::SetForwarder(
        [&](const nlohmann::ordered_json& e) { forwarded.push_back(e["event"]); });
    engine::Analytics::CustomEvent("CompleteTrack",
                                   {{"playerId", "P1"}, {"trackIdentifier", "t"}, {"world", "free"}});
    engine::Analytics::CustomEvent("Second", nlohmann::ordered_json::object());
    engine::Analytics::SetForwarder({});
    engine::Analytics::CloseFile();

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "CompleteTrack");
    EXPECT_EQ(lines[0]["parameters"],
              (nlohmann::json{{"playerId", "P1"}, {"trackIdentifier", "t"}, {"world", "free"}}));
    EXPECT_TRUE(lines[0]["time"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(lines[1]["event"], "Second");
    EXPECT_EQ(forwarded, (std::vector<std::string>{"CompleteTrack", "Second"}));
    EXPECT_EQ(engine::Analytics::Captured().size(), 2u);
}

}  // namespace
