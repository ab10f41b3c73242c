// Keeps pending delayed calls and runs those that are due after each frame's updates. Internal.
#pragma once

#include <string>
#include <vector>

#include "engine/routine/Invoke.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"

namespace engine {

class InvokeScheduler : public RuntimeService {
public:
    InvokeScheduler() { pending_.reserve(64); }
    void Add(Component* target, const detail::InvokeThunk* thunk, const std::string& name, double dueTime,
             float repeatSeconds);
    void Cancel(const Component* target, const std::string& name);
    bool Has(const Component* target, const std::string& name) const;
    void AfterUpdate() override;

private:
    struct Pending {
        Ref<Component> target;
        const detail::InvokeThunk* thunk;
        std::string name;
        double dueTime;
        float repeatSeconds;
        bool cancelled;
    };
    std::vector<Pending> pending_;
    std::vector<Pending> added_;
    bool walking_ = false;
};

}  // namespace engine
