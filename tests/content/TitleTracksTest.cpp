#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "RifflineBuildPaths.h"

namespace {

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The title service grades and paces each demo track from its chart's numbers; they must be those of the
// built charts.
TEST(TitleTracksTest, TitleDefinitionMatchesTheBuiltCharts) {
    const auto built = std::filesystem::path(RIFFLINE_BINARY_DIR) / "content" / "title-tracks.json";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the demo content has not been built";
    nlohmann::json fromBuild = ReadJson(built);
    nlohmann::json fromTitle =
        ReadJson(std::filesystem::path(RIFFLINE_SOURCE_DIR) / "assets" / "title" / "tracks.json");
    ASSERT_TRUE(fromBuild.is_object());
    ASSERT_TRUE(fromTitle.is_object());
    std::map<std::string, nlohmann::json> title;
    for (const auto& t : fromTitle["tracks"]) title[t["id"].get<std::string>()] = t;
    for (const auto& t : fromBuild["tracks"]) {
        const std::string id = t["id"].get<std::string>();
        ASSERT_TRUE(title.count(id)) << id << " is missing from assets/title/tracks.json";
        EXPECT_EQ(title[id]["noteCount"], t["noteCount"]) << id;
        EXPECT_EQ(title[id]["holdCount"], t["holdCount"]) << id;
        EXPECT_NEAR(title[id]["totalHoldSeconds"].get<double>(), t["totalHoldSeconds"].get<double>(), 1e-3)
            << id;
        EXPECT_NEAR(title[id]["lengthSeconds"].get<double>(), t["lengthSeconds"].get<double>(), 1e-3) << id;
        EXPECT_EQ(title[id]["specialWindowNotes"], t["specialWindowNotes"]) << id;
    }
}

}  // namespace
