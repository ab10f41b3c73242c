#include <gtest/gtest.h>

#include <string>

#include "ui/WordIDs.h"

namespace {

TEST(WordIDsTest, MembersKeepTheirFixedNumbers) {
    struct Case {
        WordIDs id;
        int32_t number;
    };
    const Case cases[] = {
        {WordIDs::BUNDLE_UNLOCK_WORLD_MELODEATH_DESC, 0},
        {WordIDs::DOWNLOAD_SIZE, 1},
        {WordIDs::YES, 10},
        {WordIDs::ERROR, 51},
        {WordIDs::TOOLTIP_PURCHASE_ITEM, 86},
        {WordIDs::WORLD_POWER_METAL, 92},
        {WordIDs::BUNDLE_UNLOCK_WORLD_MELODEATH, 98},
        {WordIDs::CONTROL_LANE, 106},
        {WordIDs::BUNDLE_UNLOCK_WORLD_HEAVY_METAL_DESC, 115},
        {WordIDs::GAME_RESULT_NOT_SUBMITTED, 116},
        {WordIDs::GAME_HEALTH_DEPLETED, 117},
        {WordIDs::TOOLTIP_SERVICE_UNREACHABLE, 124},
        {WordIDs::TOOLTIP_PLAYING_OFFLINE, 127},
        {WordIDs::TOOLTIP_GEMS_AWARDED, 128},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<int32_t>(c.id), c.number) << ToName(c.id);
    EXPECT_EQ(WORD_IDS_COUNT, 130);
}

TEST(WordIDsTest, EveryNameRoundTripsAndNamesAreDistinct) {
    int32_t expected = 0;
    for (WordIDs id : AllWordIDs()) {
        EXPECT_EQ(static_cast<int32_t>(id), expected++);  // numbered without gaps
        std::string_view name = ToName(id);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(WordIDFromName(name), id) << name;
    }
    EXPECT_EQ(ToName(WordIDs::SETTING_VFX_MINIMAL), "SETTING_VFX_MINIMAL");
}

TEST(WordIDsTest, NamesThatAreNoIdentifierAreRejected) {
    for (const char* name : {"", "play", "WORLD_", "WORLD_POWER_METAL ", "BUNDLE_UNLOCK_WORLD_FREE"})
        EXPECT_FALSE(WordIDFromName(name).has_value()) << name;
    EXPECT_TRUE(ToName(static_cast<WordIDs>(WORD_IDS_COUNT)).empty());
    EXPECT_TRUE(ToName(static_cast<WordIDs>(-1)).empty());
}

}  // namespace
