// Profiles, display names, contact e-mail, user data and title news.
#include "ServerTestSupport.h"

#include "server/api/ServiceContext.h"

namespace riffline::server::test {
namespace {

class PlayerTest : public ServerTest {};

TEST_P(PlayerTest, DisplayNamesAreCheckedForLengthUniquenessAndBannedWords) {
    Player alice = Login("names-alice");
    Player bob = Login("names-bob");
    struct Case {
        std::string name;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"ab", "InvalidParams"},
        {std::string(26, 'a'), "InvalidParams"},
        {"abc", nullptr},
        {std::string(25, 'z'), nullptr},
        {"\xC3\x84\xC3\x84\xC3\x84", nullptr},  // three code points, six bytes
        {"Robert'); DROP TABLE players;--", "InvalidParams"},  // 31 characters
        {"x'); DROP TABLE players;--", "InvalidParams"},       // 26 characters
        {"'; DROP TABLE players;--", nullptr},                 // plain data
        {"the admin guy", "ProfaneDisplayName"},
        {"ADMIN", "ProfaneDisplayName"},
        {"administrator", nullptr},  // a longer word is not the banned word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error) {
            Fails("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, alice.ticket, c.error);
        } else {
            EXPECT_EQ(Ok("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, alice.ticket)["DisplayName"], c.name);
        }
    }
    json profile = Ok("GetPlayerProfile", json::object(), alice.ticket);
    EXPECT_EQ(profile["PlayerProfile"]["DisplayName"], "administrator");
    // Taken by alice, in any letter case; her own name again is fine.
    EXPECT_EQ(Fails("UpdateUserTitleDisplayName", {{"DisplayName", "Administrator"}}, bob.ticket, "NameNotAvailable")["errorCode"], 1058);
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "administrator"}}, alice.ticket);
    // The SQL-looking name was stored as data: the players table is intact.
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "'; DROP TABLE players;--"}}, bob.ticket);
    EXPECT_EQ(Ok("GetPlayerProfile", {{"PlayFabId", bob.id}}, alice.ticket)["PlayerProfile"]["DisplayName"],
              "'; DROP TABLE players;--");
}

TEST_P(PlayerTest, ProfilesShowWhatTheConstraintsAskFor) {
    Player player = Login("profile-flags");
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Flagged"}}, player.ticket);
    Cloud(player, "addTag", {{"tag", "supporter"}});
    json all = Ok("GetPlayerProfile",
                  {{"ProfileConstraints",
                    {{"ShowDisplayName", true}, {"ShowLocations", true}, {"ShowOrigination", true}, {"ShowTags", true},
                     {"ShowTotalValueToDateInUsd", true}, {"ShowCreated", true}, {"ShowLastLogin", true}}}},
                  player.ticket)["PlayerProfile"];
    EXPECT_EQ(all["PlayerId"], player.id);
    EXPECT_EQ(all["DisplayName"], "Flagged");
    EXPECT_EQ(all["Origination"], "Custom");
    EXPECT_EQ(all["Tags"], json::array({{{"TagValue", "title.RIFF.supporter"}}}));
    EXPECT_EQ(all["TotalValueToDateInUSD"], 0);
    EXPECT_TRUE(all["Locations"].is_array());
    EXPECT_TRUE(all["Created"].is_string());
    EXPECT_TRUE(all["LastLogin"].is_string());

    json none = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowDisplayName", false}}}}, player.ticket)["PlayerProfile"];
    for (const char* hidden : {"DisplayName", "Origination", "Tags", "TotalValueToDateInUSD", "Locations", "Created"}) {
        EXPECT_FALSE(none.contains(hidden)) << hidden;
    }
    Fails("GetPlayerProfile", {{"PlayFabId", "0000000000000000"}}, player.ticket, "AccountNotFound");
}

TEST_P(PlayerTest, ContactEmailIsValidatedAndNeverShown) {
    Player player = Login("email");
    for (const char* bad : {"", "no-at-sign", "two@@example.com", "a@b", "spaces in@example.com", "a@example.com."}) {
        SCOPED_TRACE(bad);
        Fails("AddOrUpdateContactEmail", {{"EmailAddress", bad}}, player.ticket, "InvalidEmailAddress");
    }
    Ok("AddOrUpdateContactEmail", {{"EmailAddress", "player@example.com"}}, player.ticket);
    json profile = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowContactEmailAddresses", true}}}}, player.ticket);
    EXPECT_EQ(profile.dump().find("example.com"), std::string::npos);
}

TEST_P(PlayerTest, UserDataOfAnotherPlayerShowsPublicKeysOnly) {
    Player owner = Login("data-owner");
    Player other = Login("data-other");
    Ok("UpdateUserData", {{"Data", {{"secret", "s3cr3t"}}}}, owner.ticket);
    Ok("UpdateUserData", {{"Data", {{"motto", "' OR 1=1; --"}}}, {"Permission", "Public"}}, owner.ticket);

    json own = Ok("GetUserData", json::object(), owner.ticket);
    EXPECT_EQ(own["Data"]["secret"]["Value"], "s3cr3t");
    EXPECT_EQ(own["Data"]["secret"]["Permission"], "Private");
    EXPECT_EQ(own["Data"]["motto"]["Value"], "' OR 1=1; --");
    EXPECT_TRUE(own["Data"]["motto"]["LastUpdated"].is_string());
    const std::int64_t version = own["DataVersion"];

    json seen = Ok("GetUserData", {{"PlayFabId", owner.id}}, other.ticket);
    EXPECT_FALSE(seen["Data"].contains("secret"));
    EXPECT_EQ(seen["Data"]["motto"]["Value"], "' OR 1=1; --");
    EXPECT_FALSE(Ok("GetUserData", {{"PlayFabId", owner.id}, {"Keys", {"secret"}}}, other.ticket)["Data"].contains("secret"));

    // Nothing new since that version: no data.
    EXPECT_TRUE(Ok("GetUserData", {{"IfChangedFromDataVersion", version}}, owner.ticket)["Data"].empty());
    // Writing goes to the ticket's own player only, and results are the service's.
    Ok("UpdateUserData", {{"Data", {{"secret", nullptr}}}}, owner.ticket);
    EXPECT_FALSE(Ok("GetUserData", json::object(), owner.ticket)["Data"].contains("secret"));
    Fails("UpdateUserData", {{"Data", {{"stats_test_track_1", "{\"score\":99999999}"}}}}, owner.ticket, "NotAuthorized");
    Fails("GetUserData", {{"PlayFabId", "0000000000000000"}}, owner.ticket, "AccountNotFound");
}

TEST_P(PlayerTest, TitleDataAndNewsComeFromTheDemoTitle) {
    Player player = Login("title-data");
    json all = Ok("GetTitleData", json::object(), player.ticket)["Data"];
    json config = json::parse(all["CONFIG_GAME"].get<std::string>());
    EXPECT_TRUE(config["maintenance"].is_boolean());
    EXPECT_TRUE(config["version"].is_string());
    EXPECT_TRUE(config["buildNumber"].is_number_integer());
    for (const char* track : {"track_through_the_mist", "track_test_track_1"}) {
        json entry = json::parse(all[track].get<std::string>());
        for (const char* key : {"gradeC", "gradeB", "gradeA", "gradeS", "gradeSS", "noteCount", "maxScore"}) {
            EXPECT_TRUE(entry[key].is_number_integer()) << track << " " << key;
        }
        EXPECT_LT(entry["gradeC"], entry["gradeSS"]);
    }
    json some = Ok("GetTitleData", {{"Keys", {"CONFIG_GAME", "no_such_key"}}}, player.ticket)["Data"];
    EXPECT_EQ(some.size(), 1u);

    json news = Ok("GetTitleNews", json::object(), player.ticket)["News"];
    ASSERT_EQ(news.size(), 3u);
    EXPECT_EQ(news[0]["NewsId"], "leaderboards");  // newest first
    EXPECT_EQ(news[2]["Timestamp"], "2026-01-05T12:00:00.000Z");
    EXPECT_EQ(Ok("GetTitleNews", {{"Count", 1}}, player.ticket)["News"].size(), 1u);
}

RIFFLINE_ENGINES(PlayerTest);

}  // namespace
}  // namespace riffline::server::test
