#include "engine/routine/Routine.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wakeTime = Runtime::Current().time() + seconds;
    h.promise().wakeFrame = 0;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wakeFrame = Runtime::Current().frameCount() + 1;
    h.promise().wakeTime = 0;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().until = std::move(condition);
    h.promise().wakeTime = 0;
    h.promise().wakeFrame = 0;
}

RoutineId StartRoutine(Component* owner, Routine routine) {
    return Runtime::Current().Service<RoutineScheduler>().Start(owner, routine.Release());
}

void StopRoutine(RoutineId id) {
    if (auto* s = Runtime::Current().FindService<RoutineScheduler>()) s->Stop(id);
}

void StopAllRoutines(Component* owner) {
    if (auto* s = Runtime::Current().FindService<RoutineScheduler>()) s->StopAll(owner);
}

RoutineScheduler::RoutineScheduler() {
    entries_.reserve(64);
    added_.reserve(16);
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_) Finish(e);
    for (Entry& e : added_) Finish(e);
}

size_t RoutineScheduler::activeCount() const {
    size_t n = added_.size();
    for (const Entry& e : entries_) n += e.handle ? 1 : 0;
    return n;
}

void RoutineScheduler::Finish(Entry& e) {
    if (!e.handle) return;
    if (Component* c = e.owner.Get()) --c->routineCount_;
    e.handle.destroy();
    e.handle = {};
}

bool RoutineScheduler::Resume(Entry& e) {
    e.handle.promise().until = nullptr;
    e.handle.resume();
    if (e.handle.promise().error) {
        try {
            std::rethrow_exception(e.handle.promise().error);
        } catch (const std::exception& ex) {
            Log::Error(std::string("A routine failed: ") + ex.what());
        } catch (...) {
            Log::Error("A routine failed with an unknown error");
        }
        return false;
    }
    return !e.handle.done();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine::Handle handle) {
    if (!handle) return 0;
    Entry e{nextId_++, Ref<Component>(owner), owner != nullptr, handle};
    if (owner) ++owner->routineCount_;
    // Runs synchronously up to the first suspension, like any call.
    if (!Resume(e)) {
        Finish(e);
        return 0;
    }
    RoutineId id = e.id;
    (walking_ ? added_ : entries_).push_back(e);
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto* list : {&entries_, &added_})
        for (Entry& e : *list)
            if (e.id == id) Finish(e);
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto* list : {&entries_, &added_})
        for (Entry& e : *list)
            if (e.handle && e.owner.Get() == owner) Finish(e);
}

void RoutineScheduler::AfterUpdate() {
    Runtime& rt = Runtime::Current();
    const double now = rt.time();
    const int64_t frame = rt.frameCount();
    walking_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.Get();
        // A routine stops with its component: destroyed, or its object no longer active.
        if (e.owned && (!owner || owner->IsDestroyRequested() || !owner->gameObject().activeInHierarchy())) {
            Finish(e);
            continue;
        }
        auto& p = e.handle.promise();
        bool due = p.until ? p.until() : (p.wakeFrame != 0 ? frame >= p.wakeFrame : now >= p.wakeTime);
        if (!due) continue;
        if (!Resume(entries_[i])) Finish(entries_[i]);
    }
    walking_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    for (Entry& e : added_) entries_.push_back(e);
    added_.clear();
}

}  // namespace engine
