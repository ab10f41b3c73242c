// An authored list of calls to scene components, invoked in order: what a listener does when its
// channel is raised. Each call is bound to its target through a handle, so a destroyed target is skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"

namespace Quillon::SO {

class Response {
public:
    // Binds target->method(); the call is skipped once the target is destroyed.
    template <class T>
    void Add(T* target, void (T::*method)()) {
        engine::Ref<engine::Object> ref(static_cast<engine::Object*>(target));
        calls_.push_back({ref, true, [target, method] { (target->*method)(); }});
    }
    // Binds a free call that needs no scene object.
    void Add(std::function<void()> call) { calls_.push_back({{}, false, std::move(call)}); }
    void Invoke() const;
    size_t size() const { return calls_.size(); }

private:
    struct Call {
        engine::Ref<engine::Object> target;
        bool hasTarget;
        std::function<void()> call;
    };
    std::vector<Call> calls_;
};

}  // namespace Quillon::SO
