#include <gtest/gtest.h>

#include <string>

#include "engine/app/Log.h"
#include "records/TrackData.h"

using Vellum::Music::Data::Note;
using Vellum::Music::Data::TileType;
using Vellum::Music::Data::TrackData;

TEST(TrackDataTest, ParsesNotesByKeyNameAndPointsThemAtTheirChart) {
    auto chart = TrackData::CreateTrackFromText(R"({
        "bpm": 140, "identifier": "test_track_1", "composer": "ignored",
        "notes": [
            {"offsetSeconds": 1.5, "lane": 1, "noteType": "short"},
            {"offsetSeconds": 1.5, "lane": 3, "noteType": "long", "longNoteDuration": 0.75},
            {"offsetSeconds": 2.0, "lane": 2, "noteType": "Long"},
            {"offsetSeconds": 2.5, "lane": 4},
            {"lane": 0, "noteType": "drag", "extra": true}
        ]})")
                     .ValueOr(nullptr);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->identifier, "test_track_1");
    EXPECT_EQ(chart->bpm, 140);
    EXPECT_EQ(chart->currentNoteIndex, 0);
    ASSERT_EQ(chart->notes.size(), 5u);
    const TileType expected[] = {TileType::Short, TileType::Long, TileType::Short, TileType::Short,
                                 TileType::Short};
    for (size_t i = 0; i < chart->notes.size(); ++i) {
        EXPECT_EQ(chart->notes[i].TileType(), expected[i]) << i;
        EXPECT_EQ(chart->notes[i].ParentTrack(), chart.get());
    }
    EXPECT_EQ(chart->notes[0].LanePosition(), 1);
    EXPECT_EQ(chart->notes[1].LanePosition(), 3) << "two notes at one time are kept in their listed order";
    EXPECT_FLOAT_EQ(chart->notes[1].longNoteDuration, 0.75f);
    EXPECT_EQ(chart->notes[4].offsetSeconds, 0.0f) << "an omitted number reads as 0";
    EXPECT_EQ(Note(2.0f, 3).offsetSeconds, 2.0f);
}

TEST(TrackDataTest, WholeNumbersWrittenWithADecimalPointReadAsIntegers) {
    auto chart =
        TrackData::CreateTrackFromText(R"({"bpm": 120.0, "currentNoteIndex": 0.0, "notes": [{"lane": 3.0}]})")
            .ValueOr(nullptr);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->bpm, 120);
    EXPECT_EQ(chart->notes.at(0).lane, 3);
}

TEST(TrackDataTest, EmptyNotesArrayIsAValidChart) {
    auto chart = TrackData::CreateTrackFromText(R"({"identifier": "silence", "notes": []})").ValueOr(nullptr);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->notes.empty());
}

TEST(TrackDataTest, RefusesTextThatIsNotAChartWithAReason) {
    engine::Log::SetEchoToStderr(false);
    const std::pair<const char*, const char*> cases[] = {
        {"", "not a JSON object"},
        {"{not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"identifier": "x"})", "no \"notes\" array"},
        {R"({"notes": {"lane": 1}})", "no \"notes\" array"},
        {R"({"notes": [{"lane": "two"}]})", "\"lane\" has the wrong type"},
        {R"({"notes": [{"offsetSeconds": "soon"}]})", "\"offsetSeconds\" has the wrong type"},
        {R"({"notes": [{"lane": 1.5}]})", "\"lane\" must be a whole number, not 1.5"},
        {R"({"bpm": 120.5, "notes": []})", "\"bpm\" must be a whole number, not 120.5"},
        {R"({"bpm": 1e12, "notes": []})", "\"bpm\" must be a whole number"},
        {R"({"bpm": "fast", "notes": []})", "\"bpm\" has the wrong type"},
        {R"({"notes": [3]})", "is not an object"},
    };
    for (const auto& [text, reason] : cases) {
        auto chart = TrackData::CreateTrackFromText(text);
        ASSERT_FALSE(chart) << text;
        EXPECT_EQ(chart.error().code, engine::ErrorCode::Unreadable) << text;
        EXPECT_NE(chart.error().message.find(reason), std::string::npos)
            << text << " -> " << chart.error().message;
    }
}

TEST(TrackDataTest, BuiltInResourceThatDoesNotExistIsAnError) {
    engine::Log::SetEchoToStderr(false);
    auto missing = TrackData::CreateTrackFromJsonFile("no_such_chart");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, engine::ErrorCode::NotFound);
    EXPECT_NE(missing.error().message.find("does not exist"), std::string::npos);
    auto escaping = TrackData::CreateTrackFromJsonFile("../../etc/passwd");
    ASSERT_FALSE(escaping);
    EXPECT_EQ(escaping.error().code, engine::ErrorCode::InvalidArgument);
}
