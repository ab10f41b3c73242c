// The social screens' parts on their real templates, without a service: leaderboard entries read from
// the protocol's JSON, the player's own row (its first look, the supporter badge following the entry it
// holds, no stats for a player without a score), list rows (rank text, badge, device), news dates in the
// player's short form without time-zone conversion, and the stats popup's count-up.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/Stats.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/Track.h"
#include "scenes/templates/SocialTemplates.h"
#include "social/LeaderboardListEntry.h"
#include "social/LeaderboardPanel.h"
#include "social/LeaderboardPlayerRankGroup.h"
#include "social/PlayerLeaderboardEntry.h"
#include "social/PlayerStatsPopupPanel.h"
#include "social/TitleNewsItem.h"
#include "ui/PopupSpawner.h"
#include "ui/UiSceneFixture.h"

namespace {

using nlohmann::json;
using testsupport::UiScene;

// Builds the row through FromJson, so these tests read entries the same way as the protocol's
// answers. The position counts from zero and the panels show one more: Entry(4, 900) reads "#5".
// Without a profile argument the Profile is an empty object, with no purchase total and no
// origination.
PlayerLeaderboardEntry Entry(int position, int score, json profile = json::object()) {
    return PlayerLeaderboardEntry::FromJson({{"Position", position},
                                             {"DisplayName", "Riffer"},
                                             {"StatValue", score},
                                             {"PlayFabId", "P1"},
                                             {"Profile", std::move(profile)}});
}

TEST(SocialPartsTest, EntriesReadTheProtocolsFieldsAndToleratesWhatIsMissing) {
    const auto list = PlayerLeaderboardEntry::ListFromAnswer(json::parse(R"({"Leaderboard": [
        {"Position": 0, "DisplayName": "Ace", "StatValue": 12000, "PlayFabId": "A",
         "Profile": {"TotalValueToDateInUSD": 499, "Locations": [{"CountryCode": "DE"}], "Origination": "Steam",
                     "Tags": [{"TagValue": "title.RIFF.cheater"}]}},
        {"Position": 1, "StatValue": "not a number", "Profile": {"Origination": 5, "TotalValueToDateInUSD": -3}},
        {"Position": 2, "Profile": {"Origination": "Android", "TotalValueToDateInUSD": 0}},
        "not an entry"]})"));
    // Each element of the array yields an entry, even the bare string at the end, so indexes in
    // the list match those in the answer.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].DisplayName, "Ace");
    EXPECT_EQ(list[0].StatValue, 12000);
    EXPECT_TRUE(list[0].IsSupporter());
    EXPECT_TRUE(list[0].IsFromSteam());
    EXPECT_EQ(list[0].Profile.Locations.at(0).CountryCode, "DE");
    EXPECT_TRUE(list[0].HasTag("title.RIFF.cheater"));
    EXPECT_FALSE(list[0].HasTag("cheater")) << "the tag is read in the backend's one form";
    // A value of the wrong type reads as 0 and does not cost the entry its other fields.
    EXPECT_EQ(list[1].StatValue, 0);
    EXPECT_TRUE(list[1].IsFromSteam()) << "the provider by its number";
    EXPECT_FALSE(list[1].IsSupporter()) << "a negative total is no purchase";
    EXPECT_FALSE(list[2].IsSupporter());
    EXPECT_FALSE(list[2].IsFromSteam());
    // An element that is not an object becomes an entry with default values.
    EXPECT_EQ(list[3].Position, 0);
    // An answer without a "Leaderboard" field gives an empty list instead of an error.
    EXPECT_TRUE(PlayerLeaderboardEntry::ListFromAnswer(json::object()).empty());
}

TEST(SocialPartsTest, NewsDatesAreTheDatePartAsReceivedInThePlayersShortForm) {
    TitleNewsItem item;
    item.Timestamp = "2026-01-05T23:30:00-05:00";  // 04:30 the next day in UTC: still the 5th
    EXPECT_EQ(item.ShortDate("en_US"), "1/5/26");
    // Field order, zero padding and the width of the year all follow the locale: the same 5
    // January is 1/5/26, 05.01.26 or 2026/01/05.
    EXPECT_EQ(item.ShortDate("de_DE"), "05.01.26");
    EXPECT_EQ(item.ShortDate("ja_JP"), "2026/01/05");
    // Anything that is not a real calendar date gives empty text. The last case has the right
    // shape but a day that February lacks, so checking the day against 1 to 31 would not be
    // enough.
    for (const char* bad : {"", "2026-13-01T00:00:00Z", "yesterday", "2026-02-30"}) {
        item.Timestamp = bad;
        EXPECT_EQ(item.ShortDate("en_US"), "") << bad;
    }
}

class SocialPanelsTest : public ::testing::Test {
protected:
    // Must stay declared above ui. Members are initialized in order of declaration, so below it
    // this nullptr would overwrite the pointer that the scene's builder has just stored.
    LeaderboardPanel* board = nullptr;  // set while the scene below is built
    // Runs after the members are constructed, so the spawner already exists, and before the test
    // body, which may spawn the popup.
    void SetUp() override {
        // The stats popup is the social screens' own, set on the spawner by the scene that shows them.
        ui.spawner().playerStatsPopupTemplate = scenes::SocialTemplates::PlayerStatsPopupTemplate();
    }

    UiScene ui{[this] {
        engine::GameObject* canvas = scenes::UiKit::Canvas("Canvas", 0);
        board = scenes::SocialTemplates::BuildLeaderboardPanel(canvas);
    }};
};

TEST_F(SocialPanelsTest, TheOwnRowStartsEmptyAndItsBadgeFollowsTheEntryItHolds) {
    board->Window()->SetActive(true);  // the row wakes with the board's window
    ui.Step(2);
    LeaderboardPlayerRankGroup& own = *board->leaderboardPlayerRankGroup;
    EXPECT_EQ(own.positionText->text, "-");
    EXPECT_EQ(own.bestScoreText->text, "0");
    EXPECT_FALSE(own.IsCheatMarkShown());
    EXPECT_EQ(own.badge->color.a, 0.0f);
    EXPECT_EQ(own.device->color.a, 0.0f);
    // A copy taken before the first Populate, so the later comparison is with the colour the
    // template gave.
    const engine::Color authored = own.badge->color;

    // The same row is filled three times, with a total of 199, then 0, then none at all. Populate
    // therefore has to set the badge's transparency both ways on each call, not just switch it on.
    own.Populate(Entry(4, 900, {{"TotalValueToDateInUSD", 199}}), nullptr);
    EXPECT_EQ(own.positionText->text, "#5");
    EXPECT_EQ(own.badge->color.a, 1.0f);
    EXPECT_EQ(own.device->color.a, 1.0f);
    own.Populate(Entry(4, 900, {{"TotalValueToDateInUSD", 0}}), nullptr);
    EXPECT_EQ(own.badge->color.a, 0.0f) << "no longer a supporter's entry: the badge is hidden again";
    EXPECT_EQ(own.badge->color.r, authored.r) << "only its transparency changes";
    own.Populate(Entry(4, 900), nullptr);
    EXPECT_EQ(own.badge->color.a, 0.0f);

    // Without a score for the track: "-" and no stats popup.
    own.Populate(Entry(31, 0), std::make_shared<Track>());
    // The score decides here, not the position: with a score, position 31 would read "#32".
    EXPECT_EQ(own.positionText->text, "-");
    // A Track object was passed this time, so a null track cannot be what keeps the popup closed.
    own.ShowPlayerStats();
    EXPECT_EQ(PopupSpawner::Instance()->OpenCount(), 0);
}

TEST_F(SocialPanelsTest, ListRowsShowRankBadgeAndDeviceFromTheirEntries) {
    ui.Step(2);
    const auto track = std::make_shared<Track>();
    // The entries are opposites: the first has a purchase total and comes from Steam, the second
    // has a total of 0, no origination and a country.
    board->PopulateList(
        {Entry(0, 5000, {{"TotalValueToDateInUSD", 99}, {"Origination", "Steam"}}),
         Entry(1, 4000,
               {{"TotalValueToDateInUSD", 0}, {"Locations", json::array({{{"CountryCode", "FI"}}})}})},
        track);
    ASSERT_EQ(board->leaderboardListEntries.size(), 2u);
    const LeaderboardListEntry& first = *board->leaderboardListEntries[0];
    const LeaderboardListEntry& second = *board->leaderboardListEntries[1];
    EXPECT_EQ(first.positionText->text, "#1");
    EXPECT_EQ(second.positionText->text, "#2");
    EXPECT_GT(first.badge->color.a, 0.0f);
    // A list row's hidden badge has all four channels at zero, whereas the player's own row keeps
    // its colour and changes only the alpha.
    EXPECT_EQ(second.badge->color, (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(first.device->sprite, first.desktopIcon);
    // An entry that names no origination gets the mobile icon.
    EXPECT_EQ(second.device->sprite, second.mobileIcon);
    // The country text stays empty even though this entry carries "FI".
    EXPECT_EQ(second.countryCodeText->text, "");

    // PopulateList replaces the rows instead of adding to them, so the two from the first call
    // must go. The check comes a frame later and does not require them to vanish within the call.
    board->PopulateList({}, track);
    ui.Step();
    EXPECT_TRUE(board->leaderboardListEntries.empty()) << "an empty answer leaves no rows";
}

TEST_F(SocialPanelsTest, TheStatsPopupIsEmptyUntilFilledAndCountsTheScoreUpInOneSecond) {
    PlayerStatsPopupPanel* popup = PlayerStatsPopupPanel::Spawn();
    ASSERT_NE(popup, nullptr);
    ui.Step(2);
    EXPECT_FALSE(popup->scoreText->gameObject().activeSelf());
    EXPECT_FALSE(popup->buttonShare->gameObject().activeSelf());
    EXPECT_EQ(popup->gradeImage->color.a, 0.0f);

    Track track;
    track.title = "Ember Choir";
    track.artist = "The Lantern Guild";
    // InitializePopup is what reveals the score. The -1 is the missing grade, which leaves the
    // grade's text empty and its image transparent.
    popup->InitializePopup(track, Stats("ember_choir", 12000, -1, 40, 1, 0, 0, 2), Entry(0, 12000));
    EXPECT_TRUE(popup->scoreText->gameObject().activeSelf());
    EXPECT_EQ(popup->playerName->text, "#1 Riffer");
    EXPECT_EQ(popup->streakText->text, "Combo\n40");
    // From the last four numbers given to Stats, 1, 0, 0 and 2: 1 out of 3 is 33.3%.
    EXPECT_EQ(popup->accuracyText->text, "Accuracy\n33.3%");
    EXPECT_EQ(popup->gradeText->text, "") << "no grade";
    EXPECT_EQ(popup->gradeImage->color.a, 0.0f);
    ui.StepSeconds(0.5);
    // Only the open range between 0 and 12000 is checked, so the test does not depend on the curve
    // of the count-up. The text must be plain digits for stoi to read it whole.
    const int halfway = std::stoi(popup->scoreText->text);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 12000);
    // Together with the first half second this makes 1.1 s, just past the end of the count-up,
    // where the score must be exact.
    ui.StepSeconds(0.6);
    EXPECT_EQ(popup->scoreText->text, "12000");
    EXPECT_EQ(popup->tweenScore, 12000);
    EXPECT_FALSE(popup->buttonShare->gameObject().activeSelf()) << "never shown";
}

// Here the popup is filled before any frame has run, while the test above steps two frames first.
// Setup on the first frame that emptied the fields regardless would wipe the result, yet the share
// button must still end up hidden.
TEST_F(SocialPanelsTest, AResultFilledInBeforeThePopupsFirstFrameStaysAndTheShareButtonIsStillHidden) {
    PlayerStatsPopupPanel* popup = PlayerStatsPopupPanel::Spawn();
    ASSERT_NE(popup, nullptr);
    Track track;
    track.title = "Ember Choir";
    popup->InitializePopup(track, Stats("ember_choir", 900, 4, 9, 9, 0, 0, 0), Entry(2, 900));
    ui.Step(2);
    EXPECT_EQ(popup->playerName->text, "#3 Riffer");
    EXPECT_EQ(popup->songTitleText->text, "Ember Choir");
    EXPECT_TRUE(popup->scoreText->gameObject().activeSelf());
    EXPECT_FALSE(popup->buttonShare->gameObject().activeSelf());
}

}  // namespace
