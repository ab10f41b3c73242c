#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/SharedAssets.h"
#include "core/ValueReference.h"
#include "support/TempFolder.h"

using namespace Quillon::SO;

TEST(ValueReferenceTest, ReadsConstantOrAssetAndWritesAlwaysGoToTheAsset) {
    auto asset = std::make_shared<FloatAsset>(5.0f);

    FloatReference constantMode;  // a new reference uses its constant
    EXPECT_TRUE(constantMode.useValue);
    constantMode._value = 2.0f;
    constantMode.assetReference = asset;
    EXPECT_EQ(constantMode.value(), 2.0f);
    constantMode = 9.0f;
    EXPECT_EQ(asset->value, 9.0f);
    EXPECT_EQ(static_cast<float>(constantMode), 2.0f) << "constant mode keeps reading its constant";

    FloatReference assetMode(asset);
    EXPECT_EQ(assetMode.value(), 9.0f);
    assetMode = 1.5f;
    EXPECT_EQ(assetMode.value(), 1.5f);

    IntReference noAsset;
    noAsset.useValue = false;
    noAsset._value = 4;
    EXPECT_EQ(noAsset.value(), 4) << "no asset: the constant is read";
    noAsset = 8;  // a usage error that is logged, never a crash
    EXPECT_EQ(noAsset.value(), 4);

    EXPECT_EQ(FloatReference::valueList[0].first, "Value");
    EXPECT_TRUE(FloatReference::valueList[0].second);
    EXPECT_EQ(FloatReference::valueList[1].first, "Reference");
    EXPECT_FALSE(FloatReference::valueList[1].second);
}

TEST(ValueReferenceTest, SharedValueIsSharedWhileLoadedAndTakesItsInitialValueOnEveryLoad) {
    testsupport::TempFolder folder;
    auto file = folder.path() / "values.json";
    std::ofstream(file) << R"({"ints": {"testHealth": {"initialValue": 100}}, "floats": {"testScore": {"initialValue": 0.5}}})";
    ASSERT_TRUE(SharedAssets::LoadDefinitions(file));
    {
        auto health = SharedAssets::Int("testHealth");
        auto sameHealth = SharedAssets::Int("testHealth");
        EXPECT_EQ(health, sameHealth);
        EXPECT_EQ(health->value, 100);
        health->value = 30;
        EXPECT_EQ(SharedAssets::Int("testHealth")->value, 30) << "run-time changes last while loaded";
        EXPECT_EQ(SharedAssets::Float("testScore")->value, 0.5f);
    }
    EXPECT_EQ(SharedAssets::Int("testHealth")->value, 100) << "loading again restores the initial value";
    EXPECT_EQ(SharedAssets::Int("neverAuthored")->value, 0);
}
