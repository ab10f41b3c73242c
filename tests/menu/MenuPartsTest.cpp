// The menu's rules that need no scene: search matching, the two sort orders, the results screen's
// accuracy, the level bar, the difficulty stars, and the paid-track lists of the service and the content.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/TrackIdMasterList.h"
#include "core/AssetPaths.h"
#include "core/Stats.h"
#include "records/Track.h"
#include "menu/ConclusionPanel.h"
#include "menu/MenuUIController.h"
#include "menu/TrackListItem.h"
#include "menu/TrackListPanel.h"
#include "menu/TrackSearch.h"

namespace {

std::shared_ptr<const Track> MakeTrack(std::string title, int difficulty, std::string artist = "") {
    auto t = std::make_shared<Track>();
    t->identifier = title;
    t->title = std::move(title);
    t->artist = std::move(artist);
    t->difficulty = difficulty;
    return t;
}

std::vector<std::string> Titles(const TrackListPanel::TrackList& tracks) {
    std::vector<std::string> out;
    for (const auto& t : tracks) out.push_back(t->title);
    return out;
}

TEST(TrackSearchTest, CaseAndAccentsDoNotMatterAndEveryWordMustAppearInTitleOrArtist) {
    struct Case {
        const char* query;
        bool matches;
    } cases[] = {{"", true},          {"motley", true},      {"MÖTLEY", true},  {"crue", true},
                 {"strasse", true},   {"STRASSE mötley", true}, {"ärger", true}, {"storm crue", false},
                 {"zzz", false},      {"  ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(TrackSearch(c.query).Matches("Ärger auf der Straße", "Mötley Crüe"), c.matches);
    }
    EXPECT_EQ(TrackSearch::Fold("ÉCOLE"), TrackSearch::Fold("ecole"));
    EXPECT_TRUE(TrackSearch("буря").Matches("БУРЯ", "")) << "Cyrillic folds too";
}

TEST(TrackListSortTest, DifficultyIsStableAndNamesFollowTheLanguagesOrder) {
    const TrackListPanel::TrackList tracks = {MakeTrack("A", 5), MakeTrack("B", 3), MakeTrack("C", 3),
                                              MakeTrack("D", 8)};
    EXPECT_EQ(Titles(TrackListPanel::Sorted(tracks, SortType::Difficulty, "en_US")),
              (std::vector<std::string>{"B", "C", "A", "D"}));

    const TrackListPanel::TrackList named = {MakeTrack("Zorn", 1), MakeTrack("Ärger", 1), MakeTrack("apfel", 1),
                                             MakeTrack("Track 10", 1), MakeTrack("Track 2", 1)};
    EXPECT_EQ(Titles(TrackListPanel::Sorted(named, SortType::Name, "de_DE")),
              (std::vector<std::string>{"apfel", "Ärger", "Track 2", "Track 10", "Zorn"}))
        << "accented letters beside their base letter, case ignored, numbers by value";
    const TrackListPanel::TrackList swedish = {MakeTrack("Zorn", 1), MakeTrack("Ärger", 1), MakeTrack("apfel", 1)};
    EXPECT_EQ(Titles(TrackListPanel::Sorted(swedish, SortType::Name, "sv_SE")),
              (std::vector<std::string>{"apfel", "Zorn", "Ärger"}))
        << "Swedish puts Ä after Z";
}

TEST(ConclusionPanelTest, AccuracyCountsMissesAgainstAndFairAsHit) {
    struct Case {
        int perfect, good, fair, missed;
        const char* text;
    } cases[] = {{90, 5, 3, 2, "Accuracy\n98.0%"}, {1, 0, 0, 2, "Accuracy\n33.3%"}, {0, 0, 0, 0, "Accuracy\n0.0%"},
                 {0, 0, 4, 0, "Accuracy\n100.0%"}};
    for (const Case& c : cases) {
        Stats stats("t", 0, -1, 0, c.perfect, c.good, c.fair, c.missed);
        EXPECT_EQ(ConclusionPanel::AccuracyText(stats), c.text);
    }
}

TEST(MenuUIControllerTest, LevelProgressIsTheShareOfTheLevelAndEmptyWhenTheMarksAreEqual) {
    EXPECT_FLOAT_EQ(MenuUIController::LevelProgress(150, 100, 300), 0.25f);
    EXPECT_FLOAT_EQ(MenuUIController::LevelProgress(100, 100, 100), 0.0f);
    EXPECT_FLOAT_EQ(MenuUIController::LevelProgress(5'000'000'000, 0, 10'000'000'000), 0.5f) << "64-bit marks";
}

TEST(TrackListItemTest, DifficultyIsATwoCharacterStarPerPoint) {
    EXPECT_EQ(TrackListItem::DifficultyStars(3), "t t t ");
    EXPECT_EQ(TrackListItem::DifficultyStars(0), "");
}

TEST(PaidTrackListsTest, TheServicesPaidTracksAreTheContentsMasterList) {
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in, nullptr, false);
    };
    const nlohmann::json service = read(AssetPaths::Root() / "title" / "paid-tracks.json");
    const nlohmann::json content = read(AssetPaths::Root() / "content" / "lists" / "track_id_master_list.json");
    ASSERT_TRUE(service.is_object() && content.is_object());
    EXPECT_EQ(service, content);
    EXPECT_TRUE(TrackIdMasterList::FromJson(content.dump()).has_value());
}

}  // namespace
