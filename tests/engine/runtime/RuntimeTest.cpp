#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/routine/Invoke.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Template.h"
#include "engine/time/Time.h"

using namespace engine;

namespace {

std::vector<std::string>* journal = nullptr;

// Records every lifecycle hook with its object name, in order.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& hook) {
        if (journal) journal->push_back(gameObject().name() + "." + hook);
    }
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        Log::SetEchoToStderr(false);
    }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> log;
    Runtime runtime;
};

TEST_F(RuntimeTest, HooksRunInLifecycleOrderAndStartWaitsForTheNextFrame) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    runtime.Step(0.016);
    runtime.Step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

// Frame hooks declared below the class added, above it, or not at all.
class StartsOnly : public Component {
public:
    void Start() override { Note("Start"); }
    void LateUpdate() override {}
    void Note(const std::string& hook) { journal->push_back(gameObject().name() + "." + hook); }
};
class InheritsItsHooks : public Recorder {};
class NothingEachFrame : public Component {
public:
    void Awake() override { journal->push_back(gameObject().name() + ".Awake"); }
    void OnDestroy() override { journal->push_back(gameObject().name() + ".OnDestroy"); }
};

TEST_F(RuntimeTest, FrameHooksRunWhereverTheyAreDeclaredAndComponentsWithoutThemStillCount) {
    GameObject::Create("start")->AddComponent<StartsOnly>();
    GameObject::Create("inherited")->AddComponent<InheritsItsHooks>();
    GameObject* idle = GameObject::Create("idle");
    idle->AddComponent<NothingEachFrame>();
    EXPECT_EQ(runtime.componentCount(), 3u);
    log.clear();
    runtime.Step(0.016);
    runtime.Step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"start.Start", "inherited.Start", "inherited.Update",
                                             "inherited.Update"}));
    log.clear();
    GameObject::Destroy(idle);
    runtime.Step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"inherited.Update", "idle.OnDestroy"}));
    EXPECT_EQ(runtime.componentCount(), 2u);
}

class SpawnsDuringUpdate : public Component {
public:
    void Update() override {
        if (!spawned) {
            spawned = true;
            GameObject::Create("late")->AddComponent<Recorder>();
        }
    }
    bool spawned = false;
};

TEST_F(RuntimeTest, ComponentCreatedDuringUpdateStartsInTheFollowingFrame) {
    GameObject::Create("spawner")->AddComponent<SpawnsDuringUpdate>();
    runtime.Step(0.016);  // the spawner starts and its first Update creates "late"
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    runtime.Step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

TEST_F(RuntimeTest, AuthoringScopeDelaysAwakeUntilFieldsAreSet) {
    struct Authored : Component {
        int value = 0;
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Authored* c;
    {
        AuthoringScope scope;
        c = GameObject::Create("authored")->AddComponent<Authored>();
        c->value = 7;
        EXPECT_EQ(c->seenInAwake, -1);
    }
    EXPECT_EQ(c->seenInAwake, 7);
}

TEST_F(RuntimeTest, DeactivationDisablesChildrenAndInactiveObjectsDoNotUpdate) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<Recorder>();
    runtime.Step(0.016);
    log.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    runtime.Step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"child.OnDisable"}));
    parent->SetActive(true);
    runtime.Step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"child.OnDisable", "child.OnEnable", "child.Update"}));
}

TEST_F(RuntimeTest, ComponentOnInactiveObjectAwakesOnFirstActivation) {
    GameObject* obj = GameObject::Create("sleeper");
    obj->SetActive(false);
    obj->AddComponent<Recorder>();
    EXPECT_TRUE(log.empty());
    obj->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"sleeper.Awake", "sleeper.OnEnable"}));
}

TEST_F(RuntimeTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject* obj = GameObject::Create("doomed");
    obj->AddComponent<Recorder>();
    Ref<GameObject> ref(obj);
    runtime.Step(0.016);
    log.clear();
    struct Killer : Component {
        GameObject* victim;
        bool stillThereAfterDestroy = false;
        void Update() override {
            if (victim) {
                GameObject::Destroy(victim);
                stillThereAfterDestroy = victim->name() == "doomed";
                victim = nullptr;
            }
        }
    };
    auto* killer = GameObject::Create("killer")->AddComponent<Killer>();
    killer->victim = obj;
    runtime.Step(0.016);  // killer starts
    EXPECT_TRUE(killer->stillThereAfterDestroy);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log, (std::vector<std::string>{"doomed.Update", "doomed.OnDisable", "doomed.OnDestroy"}));
}

TEST_F(RuntimeTest, SceneLoadReplacesSceneAtEndOfFrameAndKeepsPersistentObjects) {
    SceneManager::Register("TestA", [](Scene&) { GameObject::Create("inA")->AddComponent<Recorder>(); });
    SceneManager::Register("TestB", [](Scene&) { GameObject::Create("inB")->AddComponent<Recorder>(); });
    runtime.LoadSceneNow("TestA");
    GameObject* keeper = GameObject::Create("keeper");
    keeper->AddComponent<Recorder>();
    SceneManager::DontDestroyOnLoad(keeper);
    runtime.Step(0.016);
    log.clear();
    SceneManager::LoadScene("TestB");
    EXPECT_EQ(runtime.activeScene().name(), "TestA");
    runtime.Step(0.016);
    EXPECT_EQ(runtime.activeScene().name(), "TestB");
    std::vector<std::string> expected{"inA.Update",    "keeper.Update", "inA.OnDisable",
                                      "inA.OnDestroy", "inB.Awake",     "inB.OnEnable"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(runtime.persistentScene().FindRootObject("keeper"), keeper);
}

TEST_F(RuntimeTest, TemplateInstancesBecomeLastChildOfTheirParent) {
    auto tmpl = Templates::Register("TestRow", [](GameObject* parent) {
        GameObject* row = GameObject::Create("Row", parent);
        row->AddComponent<Recorder>();
        return row;
    });
    GameObject* list = GameObject::Create("List");
    GameObject::Create("Header", list);
    GameObject* row = Instantiate(*tmpl, list);
    ASSERT_EQ(list->children().size(), 2u);
    EXPECT_EQ(list->children().back().get(), row);
    EXPECT_EQ(Templates::Find("TestRow"), tmpl);
    EXPECT_EQ(Templates::Find("NoSuchTemplate"), nullptr);
}

TEST_F(RuntimeTest, WorldPositionComposesParents) {
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetLocalPosition({1, 2, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("c", parent);
    child->transform().SetLocalPosition({1, 1, 0});
    EXPECT_EQ(child->transform().position(), Vector3(3, 4, 0));
    child->transform().SetPosition({5, 6, 0});
    EXPECT_EQ(child->transform().localPosition(), Vector3(2, 2, 0));
}

// ---- Delayed calls ----

class Door : public Component {
public:
    virtual void Open() { opened += "door"; }
    std::string opened;
};
class TrapDoor : public Door {
public:
    void Open() override { opened += "trap"; }
};
ENGINE_INVOKABLE(Door, Open);

TEST_F(RuntimeTest, InvokeRunsTheOverrideAfterTheDelayOnTheFrameClock) {
    auto* trap = GameObject::Create("trap")->AddComponent<TrapDoor>();
    Door* asDoor = trap;
    Invoke(asDoor, "Open", 0.05f);
    for (int i = 0; i < 2; ++i) runtime.Step(0.02);
    EXPECT_EQ(trap->opened, "");
    runtime.Step(0.02);
    EXPECT_EQ(trap->opened, "trap");
    runtime.Step(0.02);
    EXPECT_EQ(trap->opened, "trap");
}

TEST_F(RuntimeTest, InvokeIsCancelledWithItsTargetAndUnknownNamesAreLogged) {
    Log::ClearCaptured();
    auto* door = GameObject::Create("door")->AddComponent<Door>();
    Invoke(door, "Open", 0.01f);
    Invoke(door, "Slam", 0.01f);
    EXPECT_TRUE(Log::Contains("door.Slam couldn't be called"));
    GameObject::Destroy(&door->gameObject());
    runtime.Step(0.02);
    runtime.Step(0.02);  // no crash: the call died with its target
    auto* other = GameObject::Create("other")->AddComponent<Door>();
    Invoke(other, "Open", 0.01f);
    CancelInvoke(other, "Open");
    runtime.Step(0.02);
    EXPECT_EQ(other->opened, "");
}

TEST_F(RuntimeTest, TypedInvokeRunsTheOverrideAndIsCancelledByItsOperationOrWithAllCalls) {
    auto* trap = GameObject::Create("trap")->AddComponent<TrapDoor>();
    Door* asDoor = trap;
    Invoke(asDoor, &Door::Open, 0.05f);
    EXPECT_TRUE(IsInvoking(trap, &Door::Open));
    for (int i = 0; i < 3; ++i) runtime.Step(0.02);
    EXPECT_EQ(trap->opened, "trap");
    EXPECT_FALSE(IsInvoking(trap, &Door::Open));

    auto* door = GameObject::Create("door")->AddComponent<Door>();
    Invoke(door, &Door::Open, 0.01f);
    CancelInvoke(door, "Open");  // a name cancels only calls by that name
    EXPECT_TRUE(IsInvoking(door, &Door::Open));
    CancelInvoke(door, &Door::Open);
    Invoke(door, &Door::Open, 0.01f);
    CancelInvoke(door);  // no name: every call of the target
    runtime.Step(0.02);
    EXPECT_EQ(door->opened, "");

    InvokeRepeating(door, &Door::Open, 0.01f, 0.02f);
    for (int i = 0; i < 3; ++i) runtime.Step(0.02);
    EXPECT_EQ(door->opened, "doordoordoor");
}

// ---- Routines ----

class Waiter : public Component {
public:
    Routine WaitThen(float seconds) {
        steps.push_back("begin");
        co_await WaitForSeconds{seconds};
        steps.push_back("after " + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        steps.push_back("next " + std::to_string(Time::frameCount()));
    }
    std::vector<std::string> steps;
};

TEST_F(RuntimeTest, RoutineRunsToFirstAwaitAtOnceThenResumesOnTheFrameClock) {
    auto* w = GameObject::Create("w")->AddComponent<Waiter>();
    StartRoutine(w, w->WaitThen(0.125f));
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
    for (int i = 0; i < 6; ++i) runtime.Step(0.03125);
    // 0.125 s of game time is reached in frame 4; the next frame is 5.
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin", "after 4", "next 5"}));
}

TEST_F(RuntimeTest, RoutineStopsWhenItsObjectIsDeactivatedOrDestroyed) {
    auto* a = GameObject::Create("a")->AddComponent<Waiter>();
    auto* b = GameObject::Create("b")->AddComponent<Waiter>();
    StartRoutine(a, a->WaitThen(0.05f));
    StartRoutine(b, b->WaitThen(0.05f));
    a->gameObject().SetActive(false);
    GameObject::Destroy(&b->gameObject());
    for (int i = 0; i < 5; ++i) runtime.Step(0.025);
    a->gameObject().SetActive(true);
    runtime.Step(0.025);
    EXPECT_EQ(a->steps, (std::vector<std::string>{"begin"}));
}

}  // namespace
