// A scene object: name, tag, layer, active flag, transform, owned children and components.
// Create objects with GameObject::Create (placed in the active scene, or as the last child of a parent);
// Destroy takes effect at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/Transform.h"

namespace engine {

class Component;
class Scene;

class GameObject : public Object {
public:
    // Creates an active object as the last child of `parent`, or as a root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Asks for destruction of the object and its children at the end of this frame.
    static void Destroy(GameObject* obj);
    static void Destroy(Component* component);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Copies into the existing name, reusing its storage: renaming a pooled object costs no allocation.
    void AssignName(std::string_view name) { name_.assign(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    // Replaces the plain transform (user-interface objects use a rect transform).
    template <class T, class... Args>
    T& ReplaceTransform(Args&&... args) {
        auto t = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *t;
        transform_ = std::move(t);
        return ref;
    }

    GameObject* parent() const { return parent_; }
    // Moves the object (with its children) to be the last child of `newParent`, or a root of its scene.
    void SetParent(GameObject* newParent, bool keepWorldPosition = false);
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    Scene* scene() const { return scene_; }
    GameObject* FindChild(std::string_view name) const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component), HasFrameCalls<T>());
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Runtime;
    friend class SceneManager;
    friend class Scene;
    GameObject(std::string name, Scene* scene);
    // Whether T (or a class between it and Component) has a Start, Update or LateUpdate of its own: only
    // those components are visited by the frame's loops. A member pointer names the class that declares
    // the member, so the answer comes from the declarations alone.
    template <class T>
    static constexpr bool HasFrameCalls() {
        using Inherited = void (Component::*)();
        return !std::is_same_v<decltype(&T::Start), Inherited> ||
               !std::is_same_v<decltype(&T::Update), Inherited> ||
               !std::is_same_v<decltype(&T::LateUpdate), Inherited>;
    }
    void AttachComponent(std::unique_ptr<Component> component, bool hasFrameCalls);
    void UpdateActiveInHierarchy(bool parentActive);
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    std::unique_ptr<Transform> transform_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
