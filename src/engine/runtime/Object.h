// Base of everything that lives in a scene (objects and components) and the handle that knows
// when its target is gone. Anything that waits across frames holds a Ref, never a raw pointer.
#pragma once

#include <memory>

namespace engine {

class Object {
public:
    Object() : life_(std::make_shared<Life>(Life{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->target = nullptr; }

    // True from the moment Destroy was asked for (the object still exists until the end of the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

protected:
    friend class Runtime;
    template <class T>
    friend class Ref;
    struct Life {
        Object* target;
    };
    std::shared_ptr<Life> life_;
    bool destroyRequested_ = false;
};

// A weak handle to a scene object or component: reads as null once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : life_(target ? static_cast<const Object*>(target)->life_ : nullptr), ptr_(target) {}
    template <class U>
    Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

    T* Get() const { return life_ && life_->target ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        life_.reset();
        ptr_ = nullptr;
    }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<Object::Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
