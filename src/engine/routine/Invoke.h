// Delayed calls on the frame clock, typed or by operation name:
//   engine::Invoke(this, &Conductor::LoadTrack, 0.2f);  // typed: a misspelt operation fails to compile
//   ENGINE_INVOKABLE(Conductor, BackToMenuScene);       // by name: registered once, in Conductor.cpp,
//   engine::Invoke(this, "BackToMenuScene", 0.2f);      // then called by its name
// Use the typed form unless the operation must be reachable by its name. Both run the override of the
// object's own class when the operation is virtual. A delayed call survives disabling but not destruction.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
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

// Identifies the operation of a typed delayed call: the bytes of its member pointer.
using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
template <class C>
MethodKey KeyOf(void (C::*method)()) {
    static_assert(sizeof(method) <= sizeof(MethodKey), "a member pointer fits the key");
    MethodKey key{};
    std::memcpy(key.data(), &method, sizeof(method));
    return key;
}
void ScheduleTypedInvoke(Component* target, InvokeThunk thunk, const MethodKey& key, float delaySeconds,
                         float repeatSeconds);
void CancelTypedInvoke(Component* target, const MethodKey& key);
bool IsTypedInvoking(Component* target, const MethodKey& key);
}  // namespace detail

// Runs target->*method after `delaySeconds` of game time.
template <class T, class C>
requires std::is_base_of_v<C, T>
void Invoke(T* target, void (C::*method)(), float delaySeconds) {
    detail::ScheduleTypedInvoke(
        target, [method](Component& c) { (static_cast<T&>(c).*method)(); }, detail::KeyOf(method),
        delaySeconds, -1.0f);
}

// As the typed Invoke, then again every `repeatSeconds` until cancelled.
template <class T, class C>
requires std::is_base_of_v<C, T>
void InvokeRepeating(T* target, void (C::*method)(), float delaySeconds, float repeatSeconds) {
    detail::ScheduleTypedInvoke(
        target, [method](Component& c) { (static_cast<T&>(c).*method)(); }, detail::KeyOf(method),
        delaySeconds, repeatSeconds);
}

// Cancels the pending typed delayed calls of target->*method; IsInvoking: whether one is pending.
template <class C>
void CancelInvoke(Component* target, void (C::*method)()) {
    detail::CancelTypedInvoke(target, detail::KeyOf(method));
}
template <class C>
bool IsInvoking(Component* target, void (C::*method)()) {
    return detail::IsTypedInvoking(target, detail::KeyOf(method));
}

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

// Cancels every pending delayed call of `target` (typed or not), or only those of `name` when given.
void CancelInvoke(Component* target, const std::string& name = {});
bool IsInvoking(Component* target, const std::string& name = {});

}  // namespace engine

#define ENGINE_INVOKABLE_CONCAT2(a, b) a##b
#define ENGINE_INVOKABLE_CONCAT(a, b) ENGINE_INVOKABLE_CONCAT2(a, b)
// Class and Method are names, which parentheses would not let parse.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ENGINE_INVOKABLE(Class, Method)                                                                  \
    static const bool ENGINE_INVOKABLE_CONCAT(invokable_##Class##_##Method##_, __LINE__) =                \
        ::engine::detail::RegisterInvokable(std::type_index(typeid(Class)), #Method,                      \
                                            [](::engine::Component& c) { (static_cast<Class&>(c).Method)(); })
// NOLINTEND(bugprone-macro-parentheses)
