#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "core/UnlockTrackRecord.h"
#include "support/TempFolder.h"

TEST(PersistIdentifierTest, KeysAreMemberNamesWithTheirNumbers) {
    EXPECT_EQ(ToKey(PersistIdentifier::SETTING_MASTER_VOLUME), "SETTING_MASTER_VOLUME");
    EXPECT_EQ(static_cast<int>(PersistIdentifier::LOGIN_METHOD), 10);
    EXPECT_EQ(ToKey(PersistIdentifier::LOGIN_METHOD), "LOGIN_METHOD");
    EXPECT_EQ(ToKey(PersistIdentifier::HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE), "HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE");
    EXPECT_EQ(static_cast<int>(PersistIdentifier::HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE), 20);
}

TEST(PersistIdentifierTest, BundleHidingKeyIsOneValueUnderAllThreeForms) {
    testsupport::TempFolder folder;
    SaveData::Open(folder.path());
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::string byItem = "HIDE_" + upper("unlock_world_djent") + "_BUNDLE";
    std::string byWorld = "HIDE_UNLOCK_WORLD_" + upper("djent") + "_BUNDLE";
    SaveData::Store().SaveBool(byItem, true);
    EXPECT_TRUE(SaveData::Store().LoadBool(byWorld, false));
    EXPECT_TRUE(SaveData::Store().LoadBool(ToKey(PersistIdentifier::HIDE_UNLOCK_WORLD_DJENT_BUNDLE), false));
    SaveData::Close();
}

TEST(PersistIdentifierTest, UnlockRecordRoundTripsAndAMissingRecordIsAnError) {
    testsupport::TempFolder folder;
    SaveData::Open(folder.path());
    engine::SaveStore& save = SaveData::Store();
    EXPECT_THROW(save.LoadRecord<UnlockTrackRecord>("unlock_never_seen"), engine::SaveKeyMissing);
    save.SaveRecord("unlock_a", UnlockTrackRecord(-1, -1, false));
    save.SaveRecord("unlock_b", UnlockTrackRecord(120, 200, true));
    EXPECT_EQ(save.LoadRecord<UnlockTrackRecord>("unlock_a"), UnlockTrackRecord(-1, -1, false));
    EXPECT_EQ(save.LoadRecord<UnlockTrackRecord>("unlock_b"), UnlockTrackRecord(120, 200, true));
    EXPECT_EQ(UnlockTrackRecord(), UnlockTrackRecord(0, 0, false));
    SaveData::Close();
}
