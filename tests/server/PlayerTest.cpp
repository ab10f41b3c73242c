// Profiles, display names, contact e-mail, user data and title news.
#include "ServerTestSupport.h"
#include "server/api/ServiceContext.h"
#include "server/auth/DisplayNames.h"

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
        {"\xC3\x84\xC3\x84\xC3\x84", nullptr},                 // three code points, six bytes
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
            EXPECT_EQ(
                Ok("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, alice.ticket)["DisplayName"],
                c.name);
        }
    }
    json profile = Ok("GetPlayerProfile", json::object(), alice.ticket);
    EXPECT_EQ(profile["PlayerProfile"]["DisplayName"], "administrator");
    // Taken by alice, in any letter case; her own name again is fine.
    EXPECT_EQ(Fails("UpdateUserTitleDisplayName", {{"DisplayName", "Administrator"}}, bob.ticket,
                    "NameNotAvailable")["errorCode"],
              1058);
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "administrator"}}, alice.ticket);
    // The SQL-looking name was stored as data: the players table is intact.
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "'; DROP TABLE players;--"}}, bob.ticket);
    EXPECT_EQ(Ok("GetPlayerProfile", {{"PlayFabId", bob.id}}, alice.ticket)["PlayerProfile"]["DisplayName"],
              "'; DROP TABLE players;--");
}

TEST_P(PlayerTest, DisplayNamesAreNormalizedAndLookAlikesOfTakenOrBannedNamesRefused) {
    Player alice = Login("alike-alice");
    Player bob = Login("alike-bob");
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Gandalf"}}, alice.ticket);
    Ok("UpdateUserTitleDisplayName",
       {{"DisplayName",
         "Stra\xC3\x9F"
         "e"}},
       alice.ticket);  // Straße
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Gandalf"}}, alice.ticket);
    const struct {
        const char* why;
        std::string name;
        const char* error;
    } cases[] = {
        {"another letter case", "GANDALF", "NameNotAvailable"},
        {"a Cyrillic a", "G\xD0\xB0ndalf", "NameNotAvailable"},
        {"full-width letters", "\xEF\xBC\xA7\xEF\xBD\x81ndalf", "NameNotAvailable"},
        {"a zero-width space",
         "Gand\xE2\x80\x8B"
         "alf",
         "InvalidParams"},
        {"a right-to-left override",
         "\xE2\x80\xAE"
         "fladnaG",
         "InvalidParams"},
        {"a zero-width joiner",
         "Bob\xE2\x80\x8D"
         "by",
         "InvalidParams"},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "Bobby",
         "InvalidParams"},
        {"a banned word with a Cyrillic A",
         "\xD0\x90"
         "dmin",
         "ProfaneDisplayName"},
        {"a banned word in full-width letters", "\xEF\xBC\xA1\xEF\xBC\xA4MIN", "ProfaneDisplayName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Fails("UpdateUserTitleDisplayName", {{"DisplayName", c.name}}, bob.ticket, c.error);
    }
    // Compatibility forms are stored as their plain letters; her old name is free again.
    EXPECT_EQ(Ok("UpdateUserTitleDisplayName", {{"DisplayName", "\xEF\xBD\x86\xEF\xBD\x95ll"}},
                 bob.ticket)["DisplayName"],
              "full");
    EXPECT_EQ(Ok("UpdateUserTitleDisplayName", {{"DisplayName", "STRASSE"}}, bob.ticket)["DisplayName"],
              "STRASSE");
    Fails("UpdateUserTitleDisplayName",
          {{"DisplayName",
            "Stra\xC3\x9F"
            "e"}},
          alice.ticket, "NameNotAvailable");
}

TEST_P(PlayerTest, NamesKeptBeforeSkeletonsGetThemAndStayProtected) {
    Player old = Login("named-before");
    Player newcomer = Login("named-after");
    // As an older service kept it: the name as given, its ASCII-lowered key, no skeleton.
    server.Context().db->Write([&](storage::Session& s) {
        s.Execute(
            "UPDATE players SET display_name = $2, display_name_key = $3 WHERE id = $1",
            {old.id, std::string("\xEF\xBC\xB2ocker"), std::string("\xEF\xBC\xB2ocker")});  // full-width R
    });
    names::BackfillSkeletons(*server.Context().db);
    for (const char* alike : {"Rocker", "ROCKER",
                              "R\xD0\xBE"
                              "cker"}) {  // the last with a Cyrillic o
        SCOPED_TRACE(alike);
        Fails("UpdateUserTitleDisplayName", {{"DisplayName", alike}}, newcomer.ticket, "NameNotAvailable");
    }
}

TEST_P(PlayerTest, ProfilesShowWhatTheConstraintsAskFor) {
    Player player = Login("profile-flags");
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Flagged"}}, player.ticket);
    Cloud(player, "addTag", {{"tag", "supporter"}});
    json all = Ok("GetPlayerProfile",
                  {{"ProfileConstraints",
                    {{"ShowDisplayName", true},
                     {"ShowLocations", true},
                     {"ShowOrigination", true},
                     {"ShowTags", true},
                     {"ShowTotalValueToDateInUsd", true},
                     {"ShowCreated", true},
                     {"ShowLastLogin", true}}}},
                  player.ticket)["PlayerProfile"];
    EXPECT_EQ(all["PlayerId"], player.id);
    EXPECT_EQ(all["DisplayName"], "Flagged");
    EXPECT_EQ(all["Origination"], "Custom");
    EXPECT_EQ(all["Tags"], json::array({{{"TagValue", "title.RIFF.supporter"}}}));
    EXPECT_EQ(all["TotalValueToDateInUSD"], 0);
    EXPECT_TRUE(all["Locations"].is_array());
    EXPECT_TRUE(all["Created"].is_string());
    EXPECT_TRUE(all["LastLogin"].is_string());

    json none = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowDisplayName", false}}}},
                   player.ticket)["PlayerProfile"];
    for (const char* hidden :
         {"DisplayName", "Origination", "Tags", "TotalValueToDateInUSD", "Locations", "Created"}) {
        EXPECT_FALSE(none.contains(hidden)) << hidden;
    }
    Fails("GetPlayerProfile", {{"PlayFabId", "0000000000000000"}}, player.ticket, "AccountNotFound");
}

TEST_P(PlayerTest, OthersSeeOnlyTheDisplayNameAndTheOwnerSeesTheWholeProfileWithSpendInCents) {
    Player owner = Login("profile-owner");
    Player other = Login("profile-other");
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Spender"}}, owner.ticket);
    Cloud(owner, "addTag", {{"tag", "supporter"}});
    server.Context().db->Write([&](storage::Session& s) {
        s.Execute("UPDATE players SET total_value_usd_cents = 499 WHERE id = $1", {owner.id});
    });
    const json everything = {{"ProfileConstraints",
                              {{"ShowDisplayName", true},
                               {"ShowLocations", true},
                               {"ShowOrigination", true},
                               {"ShowTags", true},
                               {"ShowTotalValueToDateInUsd", true},
                               {"ShowCreated", true},
                               {"ShowLastLogin", true}}},
                             {"PlayFabId", owner.id}};
    json own = Ok("GetPlayerProfile", everything, owner.ticket)["PlayerProfile"];
    EXPECT_EQ(own["TotalValueToDateInUSD"], 499);  // a whole number of US cents
    EXPECT_EQ(own["Tags"], json::array({{{"TagValue", "title.RIFF.supporter"}}}));
    EXPECT_TRUE(own["LastLogin"].is_string());
    EXPECT_TRUE(own["Created"].is_string());

    json seen = Ok("GetPlayerProfile", everything, other.ticket)["PlayerProfile"];
    EXPECT_EQ(seen, json({{"PlayerId", owner.id}, {"TitleId", "RIFF"}, {"DisplayName", "Spender"}}));
}

class PublicProfileFieldsTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        o.publicProfileFields = {"Origination", "TotalValueToDateInUSD"};
    }
};

TEST_P(PublicProfileFieldsTest, OthersAlsoSeeTheFieldsTheSettingsMakePublic) {
    Player owner = Login("public-owner");
    Player other = Login("public-other");
    json seen = Ok("GetPlayerProfile",
                   {{"PlayFabId", owner.id},
                    {"ProfileConstraints",
                     {{"ShowOrigination", true},
                      {"ShowTotalValueToDateInUsd", true},
                      {"ShowTags", true},
                      {"ShowLastLogin", true}}}},
                   other.ticket)["PlayerProfile"];
    EXPECT_EQ(seen, json({{"PlayerId", owner.id},
                          {"TitleId", "RIFF"},
                          {"Origination", "Custom"},
                          {"TotalValueToDateInUSD", 0}}));
}

RIFFLINE_ENGINES(PublicProfileFieldsTest);

class UserDataLimitsTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        o.userDataMaxKeys = 3;
        o.userDataMaxBytes = 40;
    }
};

TEST_P(UserDataLimitsTest, APlayersDataIsCappedInKeysAndBytes) {
    Player player = Login("data-limits");
    Ok("UpdateUserData", {{"Data", {{"a", "1"}, {"b", "2"}, {"c", "3"}}}}, player.ticket);  // 3 keys, 6 bytes
    Fails("UpdateUserData", {{"Data", {{"d", "4"}}}}, player.ticket, "InvalidParams");
    Ok("UpdateUserData", {{"Data", {{"a", "changed"}}}}, player.ticket);  // still 3 keys
    // "b" + 34 bytes would bring the total to 47 bytes: refused whole, "c" stays.
    Fails("UpdateUserData", {{"Data", {{"b", std::string(34, 'x')}}}, {"KeysToRemove", {"c"}}}, player.ticket,
          "InvalidParams");
    json data = Ok("GetUserData", json::object(), player.ticket)["Data"];
    EXPECT_EQ(data.size(), 3u);
    EXPECT_EQ(data["b"]["Value"], "2");
    // Text counts in bytes: 17 characters of two bytes each make 45 bytes in all (28 characters).
    std::string umlauts;
    for (int i = 0; i < 17; ++i) umlauts += "\xC3\xA4";
    Fails("UpdateUserData", {{"Data", {{"b", umlauts}}}}, player.ticket, "InvalidParams");
    Ok("UpdateUserData", {{"KeysToRemove", {"a", "b"}}}, player.ticket);
    Ok("UpdateUserData", {{"Data", {{"d", "4"}, {"e", "5"}}}}, player.ticket);
}

RIFFLINE_ENGINES(UserDataLimitsTest);

TEST_P(PlayerTest, ContactEmailIsValidatedAndNeverShown) {
    Player player = Login("email");
    for (const char* bad :
         {"", "no-at-sign", "two@@example.com", "a@b", "spaces in@example.com", "a@example.com."}) {
        SCOPED_TRACE(bad);
        Fails("AddOrUpdateContactEmail", {{"EmailAddress", bad}}, player.ticket, "InvalidEmailAddress");
    }
    Ok("AddOrUpdateContactEmail", {{"EmailAddress", "player@example.com"}}, player.ticket);
    json profile = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowContactEmailAddresses", true}}}},
                      player.ticket);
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
    EXPECT_FALSE(
        Ok("GetUserData", {{"PlayFabId", owner.id}, {"Keys", {"secret"}}}, other.ticket)["Data"].contains(
            "secret"));

    // Nothing new since that version: no data.
    EXPECT_TRUE(Ok("GetUserData", {{"IfChangedFromDataVersion", version}}, owner.ticket)["Data"].empty());
    // Writing goes to the ticket's own player only, and results are the service's.
    Ok("UpdateUserData", {{"Data", {{"secret", nullptr}}}}, owner.ticket);
    EXPECT_FALSE(Ok("GetUserData", json::object(), owner.ticket)["Data"].contains("secret"));
    Fails("UpdateUserData", {{"Data", {{"stats_test_track_1", "{\"score\":99999999}"}}}}, owner.ticket,
          "NotAuthorized");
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
