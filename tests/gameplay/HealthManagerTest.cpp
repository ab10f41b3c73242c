#include <gtest/gtest.h>

#include <memory>

#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/HealthManager.h"

namespace {

class HealthManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::AuthoringScope scope;
        hm = engine::GameObject::Create("HealthManager")->AddComponent<HealthManager>();
        hm->healthPoint = Quillon::SO::IntReference(health);
        hm->manaPoint = Quillon::SO::IntReference(mana);
        hm->damagePerHit = 10;
        hm->maxManaPoint = 100;
        hm->healthDepletedEvent = depleted;
        hm->SpecialActivatedEvent = special;
        Count(depleted, depletedCount);
        auto* l = engine::GameObject::Create("special")->AddComponent<Quillon::SO::GameEventListener>();
        l->gameEvent = special;
        l->response.Add([this] {
            ++specialCount;
            manaWhenRaised = mana->value;
        });
    }
    void Count(const std::shared_ptr<Quillon::SO::GameEvent>& channel, int& counter) {
        auto* l = engine::GameObject::Create("listener")->AddComponent<Quillon::SO::GameEventListener>();
        l->gameEvent = channel;
        l->response.Add([&counter] { ++counter; });
    }
    engine::Runtime runtime;
    HealthManager* hm = nullptr;
    std::shared_ptr<Quillon::SO::IntAsset> health = std::make_shared<Quillon::SO::IntAsset>(30);
    std::shared_ptr<Quillon::SO::IntAsset> mana = std::make_shared<Quillon::SO::IntAsset>(0);
    std::shared_ptr<Quillon::SO::GameEvent> depleted = std::make_shared<Quillon::SO::GameEvent>();
    std::shared_ptr<Quillon::SO::GameEvent> special = std::make_shared<Quillon::SO::GameEvent>();
    int depletedCount = 0;
    int specialCount = 0;
    int manaWhenRaised = -1;
};

TEST_F(HealthManagerTest, EveryMissAtOrBelowZeroRaisesDepletedAndHealthHasNoFloor) {
    const std::pair<int, int> afterEachMiss[] = {{20, 0}, {10, 0}, {0, 1}, {-10, 2}};
    for (auto [healthAfter, raised] : afterEachMiss) {
        hm->Damage();
        EXPECT_EQ(health->value, healthAfter);
        EXPECT_EQ(depletedCount, raised);
    }
}

TEST_F(HealthManagerTest, SpecialModeNeedsFullManaAndSpendsItAfterAnnouncing) {
    engine::Log::ClearCaptured();
    mana->value = 99;
    hm->Activate8X();
    EXPECT_EQ(specialCount, 0);
    EXPECT_EQ(mana->value, 99);
    EXPECT_FALSE(hm->isFullyCharged());
    mana->value = 100;
    EXPECT_TRUE(hm->isFullyCharged());
    hm->Activate8X();
    EXPECT_EQ(specialCount, 1);
    EXPECT_EQ(manaWhenRaised, 100) << "raised while the bar still shows full";
    EXPECT_EQ(mana->value, 0);
    EXPECT_TRUE(engine::Log::Contains("Activate Special Streak Bonus"));
}

}  // namespace
