#include "engine/routine/Invoke.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/app/Log.h"
#include "engine/routine/InvokeScheduler.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/FrameGuard.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace detail {
namespace {

std::map<std::pair<std::type_index, std::string>, InvokeThunk>& Registry() {
    static std::map<std::pair<std::type_index, std::string>, InvokeThunk> registry;
    return registry;
}

}  // namespace

bool RegisterInvokable(std::type_index type, const std::string& name, InvokeThunk thunk) {
    Registry()[{type, name}] = std::move(thunk);
    return true;
}

const InvokeThunk* FindInvokable(std::type_index type, const std::string& name) {
    auto it = Registry().find({type, name});
    return it == Registry().end() ? nullptr : &it->second;
}

void ScheduleInvoke(Component* target, const InvokeThunk* thunk, const std::string& name, float delaySeconds,
                    float repeatSeconds) {
    if (!target) return;
    if (!thunk) {
        Log::Error("Trying to Invoke method: " + target->gameObject().name() + "." + name +
                   " couldn't be called.");
        return;
    }
    Runtime& rt = Runtime::Current();
    rt.Service<InvokeScheduler>().Add(target, *thunk, name, {}, rt.time() + delaySeconds, repeatSeconds);
}

void ScheduleTypedInvoke(Component* target, InvokeThunk thunk, const MethodKey& key, float delaySeconds,
                         float repeatSeconds) {
    if (!target) return;
    Runtime& rt = Runtime::Current();
    rt.Service<InvokeScheduler>().Add(target, std::move(thunk), {}, key, rt.time() + delaySeconds,
                                      repeatSeconds);
}

void CancelTypedInvoke(Component* target, const MethodKey& key) {
    if (auto* s = Runtime::Current().FindService<InvokeScheduler>()) s->Cancel(target, {}, key);
}

bool IsTypedInvoking(Component* target, const MethodKey& key) {
    auto* s = Runtime::Current().FindService<InvokeScheduler>();
    return s && s->Has(target, {}, key);
}

}  // namespace detail

void CancelInvoke(Component* target, const std::string& name) {
    if (auto* s = Runtime::Current().FindService<InvokeScheduler>()) s->Cancel(target, name);
}

bool IsInvoking(Component* target, const std::string& name) {
    auto* s = Runtime::Current().FindService<InvokeScheduler>();
    return s && s->Has(target, name);
}

void InvokeScheduler::Add(Component* target, detail::InvokeThunk thunk, const std::string& name,
                          const detail::MethodKey& key, double dueTime, float repeatSeconds) {
    (walking_ ? added_ : pending_)
        .push_back({Ref<Component>(target), std::move(thunk), name, key, dueTime, repeatSeconds, false});
}

bool InvokeScheduler::Pending::Matches(const Component* t, const std::string& n,
                                       const detail::MethodKey& k) const {
    if (target.Get() != t) return false;
    const bool anyCall = n.empty() && k == detail::MethodKey{};
    return anyCall || (!n.empty() && name == n) || (n.empty() && key == k);
}

void InvokeScheduler::Cancel(const Component* target, const std::string& name, const detail::MethodKey& key) {
    for (auto* list : {&pending_, &added_})
        for (Pending& p : *list)
            if (p.Matches(target, name, key)) p.cancelled = true;
}

bool InvokeScheduler::Has(const Component* target, const std::string& name,
                          const detail::MethodKey& key) const {
    for (const auto* list : {&pending_, &added_})
        for (const Pending& p : *list)
            if (!p.cancelled && p.Matches(target, name, key)) return true;
    return false;
}

void InvokeScheduler::AfterUpdate() {
    if (pending_.empty()) return;
    const double now = Runtime::Current().time();
    walking_ = true;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        Component* target = p.target.Get();
        if (p.cancelled || !target || target->IsDestroyRequested()) {
            p.cancelled = true;
            continue;
        }
        if (now < p.dueTime) continue;
        if (p.repeatSeconds > 0) {
            p.dueTime += p.repeatSeconds;
        } else {
            p.cancelled = true;
        }
        GuardedCall([&] { return "Invoke of " + (p.name.empty() ? std::string("a delayed call") : p.name); },
                    [&] { p.thunk(*target); });
    }
    walking_ = false;
    std::erase_if(pending_, [](const Pending& p) { return p.cancelled; });
    for (Pending& p : added_) pending_.push_back(std::move(p));
    added_.clear();
}

}  // namespace engine
