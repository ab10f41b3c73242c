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
    // A call by name (`key` empty) or a typed one (`name` empty).
    void Add(Component* target, detail::InvokeThunk thunk, const std::string& name,
             const detail::MethodKey& key, double dueTime, float repeatSeconds);
    // An empty name with an empty key matches every call of the target.
    void Cancel(const Component* target, const std::string& name, const detail::MethodKey& key = {});
    bool Has(const Component* target, const std::string& name, const detail::MethodKey& key = {}) const;
    void AfterUpdate() override;

private:
    struct Pending {
        Ref<Component> target;
        detail::InvokeThunk thunk;
        std::string name;
        detail::MethodKey key;
        double dueTime;
        float repeatSeconds;
        bool cancelled;

        bool Matches(const Component* t, const std::string& n, const detail::MethodKey& k) const;
    };
    std::vector<Pending> pending_;
    std::vector<Pending> added_;
    bool walking_ = false;
};

}  // namespace engine
