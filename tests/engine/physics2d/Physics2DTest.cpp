#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/TriggerListener.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

// Writes "Self+Other" on enter and "Self-Other" on exit; optional hooks react to a contact.
class Probe : public Component, public TriggerListener {
public:
    std::function<void(BoxCollider2D&)> onEnter;
    std::function<void(BoxCollider2D&)> onExit;
    void OnTriggerEnter2D(BoxCollider2D& other) override {
        if (journal) journal->push_back(gameObject().name() + "+" + other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit2D(BoxCollider2D& other) override {
        if (journal) journal->push_back(gameObject().name() + "-" + other.gameObject().name());
        if (onExit) onExit(other);
    }
};

class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        journal = &log;
    }
    void TearDown() override { journal = nullptr; }

    // An object at `pos` with a box collider of `size` and a probe.
    GameObject* Box(const std::string& name, Vector2 pos, Vector2 size, bool trigger, int layer = 0) {
        GameObject* obj = GameObject::Create(name);
        obj->SetLayer(layer);
        obj->transform().SetPosition({pos.x, pos.y, 0});
        auto* c = obj->AddComponent<BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        obj->AddComponent<Probe>();
        return obj;
    }
    static void MoveTo(GameObject* obj, Vector2 pos) { obj->transform().SetPosition({pos.x, pos.y, 0}); }

    Runtime runtime;
    std::vector<std::string> log;
};

TEST_F(Physics2DTest, EntersAndExitsInCreationOrderOlderColliderFirst) {
    Box("Area", {0, 0}, {2, 2}, true);
    GameObject* a = Box("A", {10, 0}, {1, 1}, false);
    GameObject* b = Box("B", {20, 0}, {1, 1}, true);
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(log.empty());

    // Moved in reverse order: the report still follows creation order.
    MoveTo(b, {0.5f, 0});
    MoveTo(a, {-0.25f, 0});
    runtime.Step(1.0 / 60);
    // A and B overlap each other too (B is a trigger).
    EXPECT_EQ(log, (std::vector<std::string>{"Area+A", "A+Area", "Area+B", "B+Area", "A+B", "B+A"}));

    log.clear();
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(log.empty()) << "staying inside reports nothing";

    MoveTo(a, {10, 0});
    runtime.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Area-A", "A-Area", "A-B", "B-A"}));
}

TEST_F(Physics2DTest, NonTriggersNeverReportAndTouchingEdgesDoNotOverlap) {
    Box("Wall", {0, 0}, {2, 2}, false);
    Box("Crate", {0.5f, 0}, {2, 2}, false);
    Box("Sensor", {2, 0}, {2, 2}, true);  // touches Wall's right edge, overlaps Crate
    runtime.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Crate+Sensor", "Sensor+Crate"}));
}

struct LeaveCase {
    const char* name;
    std::function<void(GameObject* tile)> leave;
    bool exitBeforeNextFrame;  // exits are sent by the call itself
};

class Physics2DLeaveTest : public Physics2DTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Physics2DLeaveTest, LeavingSendsExitsToBothObjects) {
    GameObject* area = Box("Area", {0, 0}, {2, 2}, true);
    GameObject* recycler = Box("Recycler", {0, 0}, {4, 4}, true);
    GameObject* tile = Box("Tile", {0, 0}, {1, 1}, true);
    runtime.Step(1.0 / 60);
    ASSERT_TRUE(Physics2D::Get().AreInContact(*area->GetComponent<BoxCollider2D>(),
                                              *tile->GetComponent<BoxCollider2D>()));
    log.clear();

    GetParam().leave(tile);
    if (GetParam().exitBeforeNextFrame) {
        EXPECT_EQ(log,
                  (std::vector<std::string>{"Area-Tile", "Tile-Area", "Recycler-Tile", "Tile-Recycler"}));
    }
    runtime.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Area-Tile", "Tile-Area", "Recycler-Tile", "Tile-Recycler"}));
    EXPECT_TRUE(Physics2D::Get().AreInContact(*area->GetComponent<BoxCollider2D>(),
                                              *recycler->GetComponent<BoxCollider2D>()));
}

void Deactivate(GameObject* tile) {
    tile->SetActive(false);
}
void DisableCollider(GameObject* tile) {
    tile->GetComponent<BoxCollider2D>()->SetEnabled(false);
}
void DeactivateParent(GameObject* tile) {
    GameObject* parent = GameObject::Create("Parent");
    tile->SetParent(parent, true);
    parent->SetActive(false);
}
void Destroy(GameObject* tile) {
    GameObject::Destroy(tile);
}
std::string LeaveName(const ::testing::TestParamInfo<LeaveCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Ways, Physics2DLeaveTest,
                         ::testing::Values(LeaveCase{"Deactivate", Deactivate, true},
                                           LeaveCase{"DisableCollider", DisableCollider, true},
                                           LeaveCase{"DeactivateParent", DeactivateParent, true},
                                           LeaveCase{"Destroy", Destroy, false}),
                         LeaveName);

TEST_F(Physics2DTest, ReactivatedColliderEntersAgainAtTheNextStep) {
    Box("Area", {0, 0}, {2, 2}, true);
    GameObject* tile = Box("Tile", {0, 0}, {1, 1}, true);
    runtime.Step(1.0 / 60);
    tile->SetActive(false);
    tile->SetActive(true);
    log.clear();
    runtime.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Area+Tile", "Tile+Area"}));
}

TEST_F(Physics2DTest, AColliderMovedWhileInactiveIsFoundWhereItIsWhenItComesBack) {
    Box("Area", {0, 0}, {2, 2}, true);
    GameObject* tile = Box("Tile", {0, 0}, {1, 1}, true);
    GameObject* parked = Box("Parked", {50, 0}, {1, 1}, true);
    runtime.Step(1.0 / 60);
    tile->SetActive(false);
    parked->SetActive(false);
    runtime.Step(1.0 / 60);
    // While inactive, the tile leaves for far away and the parked one comes into the area.
    MoveTo(tile, {100, 0});
    MoveTo(parked, {0, 0});
    runtime.Step(1.0 / 60);
    log.clear();
    tile->SetActive(true);
    parked->SetActive(true);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Area+Parked", "Parked+Area"}));
}

TEST_F(Physics2DTest, CallbackMayDespawnTheEnteringColliderAndItsOtherContactsFollow) {
    // The recycler (older) deactivates every tile that reaches it, as the game's recycler returns
    // missed tiles to the pool. The tile also enters the hit area in the same step.
    GameObject* area = Box("Area", {0, 0}, {2, 2}, true);
    GameObject* recycler = Box("Recycler", {0, -1}, {2, 2}, true);
    recycler->GetComponent<Probe>()->onEnter = [](BoxCollider2D& other) {
        if (other.gameObject().name().starts_with("T")) other.gameObject().SetActive(false);
    };
    // The area keeps a list of tiles in the way the game's hit area does: add on enter, remove on exit.
    std::vector<GameObject*> inArea;
    area->GetComponent<Probe>()->onEnter = [&](BoxCollider2D& o) {
        if (o.gameObject().name().starts_with("T")) inArea.push_back(&o.gameObject());
    };
    area->GetComponent<Probe>()->onExit = [&](BoxCollider2D& o) { std::erase(inArea, &o.gameObject()); };
    GameObject* t1 = Box("T1", {10, 0}, {1, 1}, true);
    GameObject* t2 = Box("T2", {12, 0}, {1, 1}, true);
    runtime.Step(1.0 / 60);
    log.clear();
    MoveTo(t1, {0, -0.5f});
    MoveTo(t2, {0.5f, -0.5f});
    runtime.Step(1.0 / 60);

    // Area+T1 goes first (older pair); then the recycler despawns T1, which leaves the area at once;
    // T1 never hears of the recycler, and its pending contact with T2 is dropped.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Area+T1", "T1+Area", "Area+T2", "T2+Area", "Recycler+T1", "Area-T1",
                                        "T1-Area", "Recycler-T1", "T1-Recycler", "Recycler+T2", "Area-T2",
                                        "T2-Area", "Recycler-T2", "T2-Recycler"}));
    EXPECT_TRUE(inArea.empty());
    EXPECT_FALSE(t1->activeSelf());
    EXPECT_FALSE(t2->activeSelf());
    EXPECT_TRUE(Physics2D::Get().AreInContact(*area->GetComponent<BoxCollider2D>(),
                                              *recycler->GetComponent<BoxCollider2D>()));
    // The runtime outlives this test's list: its teardown must not report exits into it.
    area->GetComponent<Probe>()->onExit = nullptr;
}

TEST_F(Physics2DTest, CallbackMayDestroyTheOtherObject) {
    GameObject* area = Box("Area", {0, 0}, {2, 2}, true);
    area->GetComponent<Probe>()->onEnter = [](BoxCollider2D& other) {
        GameObject::Destroy(&other.gameObject());
    };
    GameObject* tile = Box("Tile", {0, 0}, {1, 1}, true);
    Ref<GameObject> tileRef(tile);
    runtime.Step(1.0 / 60);
    EXPECT_FALSE(tileRef) << "destroyed at the end of the frame";
    EXPECT_EQ(log, (std::vector<std::string>{"Area+Tile", "Tile+Area", "Area-Tile", "Tile-Area"}));
    log.clear();
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(log.empty());
}

TEST_F(Physics2DTest, IgnoredLayerPairsNeverReport) {
    Physics2D::IgnoreLayerCollision(3, 4);
    Box("Lane", {0, 0}, {2, 2}, true, 3);
    Box("Tile", {0, 0}, {1, 1}, true, 4);
    Box("Area", {0, 0}, {1, 1}, true, 0);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"Lane+Area", "Area+Lane", "Tile+Area", "Area+Tile"}));
}

struct QueryCase {
    const char* name;
    Vector2 point;
    uint32_t mask;
    const char* expected;  // "" for none
};

std::string QueryName(const ::testing::TestParamInfo<QueryCase>& param) {
    return param.param.name;
}

class Physics2DQueryTest : public Physics2DTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(Physics2DQueryTest, PointQueryFindsTheTopmostColliderOnTheMaskedLayers) {
    constexpr int LANES = 8;
    Box("Lane0", {0, 0}, {1, 10}, false, LANES);
    Box("Lane1", {1, 0}, {1, 10}, false, LANES);
    Box("Area", {0, -3}, {1, 1}, true, 0);
    Box("Tile", {0, -3}, {1, 1}, true, 0);  // created last: on top
    Box("Hidden", {0, 2}, {1, 1}, true, 0)->SetActive(false);
    runtime.Step(1.0 / 60);
    BoxCollider2D* hit = Physics2D::PointQuery(GetParam().point, GetParam().mask);
    EXPECT_EQ(hit ? hit->gameObject().name() : "", GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Physics2DQueryTest,
                         ::testing::Values(QueryCase{"LaneUnderTile", {0, -3}, 1u << 8, "Lane0"},
                                           QueryCase{
                                               "AllLayersTopmost", {0, -3}, Physics2D::ALL_LAYERS, "Tile"},
                                           QueryCase{"OtherLane", {1.2f, 4}, 1u << 8, "Lane1"},
                                           QueryCase{"SharedEdgeGoesToNewer", {0.5f, 0}, 1u << 8, "Lane1"},
                                           QueryCase{"InactiveIgnored", {0, 2}, 1u << 0, ""},
                                           QueryCase{"OutsideEverything", {5, 0}, Physics2D::ALL_LAYERS, ""}),
                         QueryName);

TEST_F(Physics2DTest, ScaleAndOffsetShapeTheBox) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalScale({2, 3, 1});
    GameObject* child = GameObject::Create("Child", parent);
    child->transform().SetLocalPosition({1, 0, 0});
    auto* c = child->AddComponent<BoxCollider2D>();
    c->size = {1, 1};
    c->offset = {0.5f, 1};
    Bounds2D b = c->bounds();
    EXPECT_FLOAT_EQ(b.center.x, 3.0f);
    EXPECT_FLOAT_EQ(b.center.y, 3.0f);
    EXPECT_FLOAT_EQ(b.extents.x, 1.0f);
    EXPECT_FLOAT_EQ(b.extents.y, 1.5f);
}

}  // namespace
