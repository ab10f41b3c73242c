#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

using Quillon::SO::GameEvent;
using Quillon::SO::GameEventListener;

namespace {

class GameEventTest : public ::testing::Test {
protected:
    // A listener on its own object whose response appends `mark` to the journal.
    GameEventListener* Listener(const std::string& mark, std::shared_ptr<GameEvent> channel = nullptr) {
        engine::AuthoringScope scope;
        auto* l = engine::GameObject::Create(mark)->AddComponent<GameEventListener>();
        l->gameEvent = channel ? channel : event;
        l->response.Add([this, mark] { journal += mark; });
        return l;
    }
    engine::Runtime runtime;
    std::shared_ptr<GameEvent> event = std::make_shared<GameEvent>("test");
    std::string journal;
};

TEST_F(GameEventTest, RaisesFromLastRegisteredToFirstAndNothingWithoutListeners) {
    event->Raise();
    EXPECT_EQ(journal, "");
    Listener("A");
    Listener("B");
    Listener("C");
    event->Raise();
    EXPECT_EQ(journal, "CBA");
}

TEST_F(GameEventTest, ListenerRegisteredTwiceIsCalledTwiceAndUnregisteringRemovesOneEntry) {
    GameEventListener* a = Listener("A");
    event->RegisterListerner(a);
    event->Raise();
    EXPECT_EQ(journal, "AA");
    event->UnregisterListener(a);
    journal.clear();
    event->Raise();
    EXPECT_EQ(journal, "A");
    event->UnregisterListener(a);
    event->UnregisterListener(a);  // absent: nothing happens
    EXPECT_TRUE(event->listeners().empty());
}

TEST_F(GameEventTest, ResponseThatDisablesItsOwnListenerDoesNotStopTheOthers) {
    Listener("A");
    GameEventListener* b = Listener("B");
    b->response.Add([b] { b->SetEnabled(false); });
    Listener("C");
    event->Raise();
    EXPECT_EQ(journal, "CBA");
    journal.clear();
    event->Raise();
    EXPECT_EQ(journal, "CA");
}

TEST_F(GameEventTest, ListenerRegisteredDuringARaiseIsFirstCalledAtTheNextOne) {
    GameEventListener* a = Listener("A");
    GameEventListener* late = nullptr;
    a->response.Add([&] {
        if (!late) late = Listener("L");
    });
    event->Raise();
    EXPECT_EQ(journal, "A");
    journal.clear();
    event->Raise();
    EXPECT_EQ(journal, "LA");
}

TEST_F(GameEventTest, RaiseIsReentrantAndEachResponseRunsToCompletion) {
    auto inner = std::make_shared<GameEvent>("inner");
    Listener("x", inner);
    GameEventListener* a = Listener("A");
    a->response.Add([inner] { inner->Raise(); });
    Listener("B");
    event->Raise();
    EXPECT_EQ(journal, "BAx");
}

TEST_F(GameEventTest, DisabledAndDestroyedListenersAreNeverCalled) {
    GameEventListener* a = Listener("A");
    GameEventListener* b = Listener("B");
    a->gameObject().SetActive(false);
    engine::GameObject::Destroy(&b->gameObject());
    runtime.Step(0.016);
    event->Raise();
    EXPECT_EQ(journal, "");
    a->gameObject().SetActive(true);
    event->Raise();
    EXPECT_EQ(journal, "A");
}

}  // namespace
