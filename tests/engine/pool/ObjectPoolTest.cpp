#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/Template.h"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

class Note : public Component {
public:
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void OnDisable() override { Write("OnDisable"); }
    void Write(const char* hook) {
        if (journal) journal->push_back(gameObject().name() + "." + hook);
    }
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
    }
    void TearDown() override { journal = nullptr; }

    static Template MakeTemplate(std::string name) {
        return Template{name, [name](GameObject* parent) {
                            GameObject* root = GameObject::Create(name, parent);
                            root->AddComponent<Note>();
                            GameObject::Create("glow", root);
                            return root;
                        }};
    }

    Runtime runtime;
    std::vector<std::string> log;
    Template tile = MakeTemplate("tile");
    Template marker = MakeTemplate("marker");
};

TEST_F(PoolTest, AReleasedInstanceIsHandedOutAgainWithItsHooks) {
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* first = pool.Get(tile);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_NE(first->FindChild("glow"), nullptr);
    pool.Release(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(pool.AvailableCount(tile), 1u);
    GameObject* second = pool.Get(tile);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->activeInHierarchy());
    EXPECT_EQ(pool.AvailableCount(tile), 0u);
    pool.Release(second);
    pool.Get(tile);
    EXPECT_EQ(log, (std::vector<std::string>{"tile.Awake", "tile.OnEnable", "tile.OnDisable", "tile.OnEnable",
                                             "tile.OnDisable", "tile.OnEnable"}));
}

TEST_F(PoolTest, InstancesAreKeptPerTemplate) {
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* t = pool.Get(tile);
    GameObject* m = pool.Get(marker);
    pool.Release(t);
    pool.Release(m);
    EXPECT_EQ(pool.Get(marker), m);
    EXPECT_EQ(pool.Get(tile), t);
    GameObject* fresh = pool.Get(tile);
    EXPECT_NE(fresh, t);
    EXPECT_EQ(fresh->name(), "tile");
}

TEST_F(PoolTest, GetPlacesTheInstanceAsTheLastChildOfItsParent) {
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* lane = GameObject::Create("lane");
    GameObject* other = GameObject::Create("other");
    GameObject::Create("line", lane);
    struct Case {
        const char* name;
        GameObject* parent;
    };
    // Back to the same parent (behind a newer sibling), to another parent, and to the scene root.
    const Case cases[] = {{"new", lane}, {"same parent", lane}, {"other parent", other}, {"root", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* obj = pool.Get(tile, c.parent);
        EXPECT_EQ(obj->parent(), c.parent);
        const auto& siblings = c.parent ? c.parent->children() : runtime.activeScene().rootObjects();
        EXPECT_EQ(siblings.back().get(), obj);
        EXPECT_TRUE(obj->activeInHierarchy());
        pool.Release(obj);
        GameObject::Create("later", lane);
    }
}

TEST_F(PoolTest, ReleasingTwiceWarnsAndKeepsOneCopy) {
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* obj = pool.Get(tile);
    pool.Release(obj);
    log.clear();
    pool.Release(obj);
    EXPECT_TRUE(log.empty()) << "the second release runs no hook";
    EXPECT_EQ(pool.AvailableCount(tile), 1u);
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].level, LogLevel::Warning);
    EXPECT_NE(Log::Captured()[0].message.find("released twice"), std::string::npos);
    EXPECT_EQ(pool.Get(tile), obj);
    EXPECT_NE(pool.Get(tile), obj) << "one instance is never handed out twice";
}

TEST_F(PoolTest, ReleasingAnObjectThePoolDidNotMakeIsAnError) {
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* stranger = GameObject::Create("stranger");
    GameObject* pooled = pool.Get(tile);
    for (GameObject* obj : {stranger, pooled->FindChild("glow")}) {
        Log::ClearCaptured();
        pool.Release(obj);
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_EQ(Log::Captured()[0].level, LogLevel::Error);
        EXPECT_TRUE(obj->activeSelf()) << "an object the pool does not own is left alone";
    }
    EXPECT_EQ(pool.AvailableCount(tile), 0u);
}

TEST_F(PoolTest, ASceneLoadDropsEveryInstanceOfTheOldScene) {
    SceneManager::Register("PoolTestScene", [](Scene&) {});
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* kept = pool.Get(tile);
    GameObject* inUse = pool.Get(tile);
    GameObject* survivor = pool.Get(tile);
    SceneManager::DontDestroyOnLoad(survivor);
    pool.Release(kept);
    Ref<GameObject> keptRef(kept);
    Ref<GameObject> inUseRef(inUse);
    SceneManager::LoadScene("PoolTestScene");
    runtime.Step(0.016);
    EXPECT_FALSE(keptRef);
    EXPECT_FALSE(inUseRef);
    EXPECT_EQ(pool.AvailableCount(tile), 0u);
    EXPECT_TRUE(pool.Owns(survivor));
    log.clear();
    GameObject* fresh = pool.Get(tile);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->scene(), &runtime.activeScene());
    EXPECT_EQ(log, (std::vector<std::string>{"tile.Awake", "tile.OnEnable"}))
        << "built anew, not a dead reuse";
    pool.Release(fresh);
    pool.Release(survivor);
    EXPECT_EQ(pool.AvailableCount(tile), 2u);
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(PoolTest, AnInstanceDestroyedBehindThePoolsBackIsForgotten) {
    ObjectPool& pool = ObjectPool::Shared();
    GameObject* obj = pool.Get(tile);
    pool.Release(obj);
    GameObject::Destroy(obj);
    runtime.Step(0.016);
    EXPECT_EQ(pool.AvailableCount(tile), 0u);
    log.clear();
    GameObject* fresh = pool.Get(tile);
    EXPECT_TRUE(fresh->activeInHierarchy());
    EXPECT_EQ(log, (std::vector<std::string>{"tile.Awake", "tile.OnEnable"}));
}

TEST_F(PoolTest, PrewarmedInstancesWakeOnTheirFirstGet) {
    ObjectPool& pool = ObjectPool::Shared();
    pool.Prewarm(tile, 3);
    EXPECT_EQ(pool.AvailableCount(tile), 3u);
    EXPECT_TRUE(log.empty());
    GameObject* lane = GameObject::Create("lane");
    GameObject* obj = pool.Get(tile, lane);
    EXPECT_EQ(obj->parent(), lane);
    EXPECT_EQ(log, (std::vector<std::string>{"tile.Awake", "tile.OnEnable"}));
    EXPECT_EQ(pool.AvailableCount(tile), 2u);
}

TEST_F(PoolTest, APoolOwnedByAComponentWorksTheSame) {
    ObjectPool own;
    GameObject* obj = own.Get(tile);
    own.Release(obj);
    EXPECT_EQ(own.Get(tile), obj);
    EXPECT_FALSE(ObjectPool::Shared().Owns(obj));
    ObjectPool::Shared().Release(obj);
    EXPECT_EQ(Log::Captured().size(), 1u) << "each pool releases only its own instances";
}

}  // namespace
