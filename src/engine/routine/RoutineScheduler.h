// Resumes waiting routines once per frame, after the updates. Internal to the engine.
#pragma once

#include <vector>

#include "engine/routine/Routine.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"

namespace engine {

class RoutineScheduler : public RuntimeService {
public:
    RoutineScheduler();
    ~RoutineScheduler() override;
    RoutineId Start(Component* owner, Routine::Handle handle);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    void AfterUpdate() override;
    size_t activeCount() const;

private:
    struct Entry {
        RoutineId id;
        Ref<Component> owner;
        bool owned;  // false for a routine started without a component: it runs to its end
        Routine::Handle handle;
    };
    bool Resume(Entry& e);  // false when the routine is finished
    void Finish(Entry& e);
    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // started while the scheduler walks its list
    bool walking_ = false;
    RoutineId nextId_ = 1;
};

}  // namespace engine
