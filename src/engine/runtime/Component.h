// A behaviour attached to a GameObject. Hooks, in the order the runtime calls them:
// Awake (on creation, or first activation), OnEnable, Start (once, before the first Update, at the
// earliest in the frame after creation), Update and LateUpdate (each frame while active and enabled),
// OnDisable, OnDestroy (at the end of the frame in which Destroy was asked for).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/runtime/Object.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable has not yet
    bool pendingAwake_ = false;    // added inside an authoring scope, Awake not yet due
    bool registered_ = false;      // counted by the runtime
    bool hasFrameCalls_ = true;    // has a Start, Update or LateUpdate: in the runtime's frame list
    int64_t createdFrame_ = 0;
    int32_t runtimeIndex_ = -1;  // where in the frame list; -1 when not in it

public:
    int32_t routineCount_ = 0;  // routines owned by this component; lets deactivation skip the scan
};

}  // namespace engine

#include "engine/runtime/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
