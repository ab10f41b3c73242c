// Delayed calls by operation name, on the frame clock:
//   ENGINE_INVOKABLE(Conductor, LoadTrack);            // once, in Conductor.cpp
//   engine::Invoke(this, "LoadTrack", 0.2f);           // from a Conductor member
// Names are registered per class with a pointer to the member, so calling a virtual operation runs
// the override of the object's own class. A delayed call survives disabling but not destruction.
#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace engine {

class Component;

namespace detail {
using InvokeThunk = std::function<void(Component&)>;
bool RegisterInvokable(std::type_index type, const std::string& name, InvokeThunk thunk);
const InvokeThunk* FindInvokable(std::type_index type, const std::string& name);
void ScheduleInvoke(Component* target, const InvokeThunk* thunk, const std::string& name, float delaySeconds,
                    float repeatSeconds);
}  // namespace detail

// Runs target's operation `name` after `delaySeconds` of game time. Unknown names are logged.
template <class T>
void Invoke(T* target, const std::string& name, float delaySeconds) {
    const detail::InvokeThunk* thunk = detail::FindInvokable(std::type_index(typeid(*target)), name);
    if (!thunk) thunk = detail::FindInvokable(std::type_index(typeid(T)), name);
    detail::ScheduleInvoke(target, thunk, name, delaySeconds, -1.0f);
}

// As Invoke, then again every `repeatSeconds` until cancelled.
template <class T>
void InvokeRepeating(T* target, const std::string& name, float delaySeconds, float repeatSeconds) {
    const detail::InvokeThunk* thunk = detail::FindInvokable(std::type_index(typeid(*target)), name);
    if (!thunk) thunk = detail::FindInvokable(std::type_index(typeid(T)), name);
    detail::ScheduleInvoke(target, thunk, name, delaySeconds, repeatSeconds);
}

// Cancels every pending delayed call of `target`, or only those of `name` when given.
void CancelInvoke(Component* target, const std::string& name = {});
bool IsInvoking(Component* target, const std::string& name = {});

}  // namespace engine

#define ENGINE_INVOKABLE_CONCAT2(a, b) a##b
#define ENGINE_INVOKABLE_CONCAT(a, b) ENGINE_INVOKABLE_CONCAT2(a, b)
#define ENGINE_INVOKABLE(Class, Method)                                                                  \
    static const bool ENGINE_INVOKABLE_CONCAT(invokable_##Class##_##Method##_, __LINE__) =                \
        ::engine::detail::RegisterInvokable(std::type_index(typeid(Class)), #Method,                      \
                                            [](::engine::Component& c) { (static_cast<Class&>(c).Method)(); })
