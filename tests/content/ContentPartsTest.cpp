/*
 * Checks two lists parsed from JSON and the strings formed from track and world ids. The parsers
 * give a result that tests false when the input has the wrong shape, and the string cases spell
 * out each expected value literally, so a changed prefix or letter case shows up here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "content/AssetLoader.h"
#include "content/ContentIds.h"
#include "content/TrackIdMasterList.h"
#include "records/HintList.h"

namespace {

TEST(TrackIdMasterListTest, ReturnListPicksTheWorldsListAndFallsBackToPowerMetal) {
    auto list = TrackIdMasterList::FromJson(R"({"powerMetalList":["p"],"thrashMetalList":["t"],"djentList":["d"],
        "melodeathList":["m"],"blackMetalList":["b"],"heavyMetalList":["h"]})");
    ASSERT_TRUE(list);
    struct Case {
        const char* worldId;
        const char* first;
    };
    // Each list holds one distinct letter, so the first element tells which list was picked. Ids
    // without a list of their own, such as "free", "debug" and the empty one, get the power metal
    // list.
    for (const Case& c : {Case{"power_metal", "p"}, Case{"thrash_metal", "t"}, Case{"djent", "d"}, Case{"melodeath", "m"},
                          Case{"black_metal", "b"}, Case{"heavy_metal", "h"}, Case{"free", "p"}, Case{"debug", "p"},
                          Case{"Power_Metal", "p"}, Case{"", "p"}}) {
        World w;
        w.worldId = c.worldId;
        EXPECT_EQ(list->ReturnList(&w).at(0), c.first) << c.worldId;
    }
    EXPECT_EQ(&list->ReturnList(nullptr), &list->powerMetalList);  // the list itself, not a copy
    // A number where an array belongs makes the whole parse fail.
    EXPECT_FALSE(TrackIdMasterList::FromJson(R"({"djentList": 3})"));
}

TEST(HintListTest, ReadsTextIdentifiers) {
    auto hints = HintList::FromJson(R"({"allHints":["HINT_0","HINT_1"]})");
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->allHints, (std::vector<std::string>{"HINT_0", "HINT_1"}));
    // The root must be an object; a bare array is refused although it is valid JSON.
    EXPECT_FALSE(HintList::FromJson("[]"));
}

TEST(ContentIdsTest, EveryFormedString) {
    struct Case {
        std::string formed, expected;
    };
    // Text identifiers and the hide key are upper-cased, while addresses keep the id as it is.
    // WorldAddressOfBundle drops the leading unlock_, so a bundle item leads to the same address
    // that WorldAddress forms from the world id.
    for (const Case& c : {Case{ContentIds::Stats("a_b"), "stats_a_b"}, Case{ContentIds::Unlock("a_b"), "unlock_a_b"},
                          Case{ContentIds::TrackKey("a_b"), "track_a_b"}, Case{ContentIds::Excerpt("a_b"), "excerpt_a_b"},
                          Case{ContentIds::Audio("a_b"), "audio_a_b"}, Case{ContentIds::Score("a_b"), "score_a_b"},
                          Case{ContentIds::ItemObject("a_b"), "Item_a_b"}, Case{ContentIds::WorldText("black_metal"), "WORLD_BLACK_METAL"},
                          Case{ContentIds::BundleItem("djent"), "unlock_world_djent"},
                          Case{ContentIds::WorldAddressOfBundle("unlock_world_djent"), "world_djent"},
                          Case{ContentIds::WorldAddress("djent"), "world_djent"},
                          Case{ContentIds::HideBundleKey("heavy_metal"), "HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE"},
                          Case{ContentIds::BundleTitle("djent"), "BUNDLE_UNLOCK_WORLD_DJENT"},
                          Case{ContentIds::BundleDesc("djent"), "BUNDLE_UNLOCK_WORLD_DJENT_DESC"}})
        EXPECT_EQ(c.formed, c.expected);
}

}  // namespace
