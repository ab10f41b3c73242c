#include "engine/runtime/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/runtime/Component.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene)
    : name_(std::move(name)), transform_(std::make_unique<Transform>(*this)), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Runtime& rt = Runtime::Current();
    Scene* scene = parent ? parent->scene_ : &rt.activeScene();
    std::unique_ptr<GameObject> obj(new GameObject(std::move(name), scene));
    GameObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(obj));
    } else {
        scene->roots_.push_back(std::move(obj));
    }
    return raw;
}

void GameObject::Destroy(GameObject* obj) {
    if (obj) Runtime::Current().RequestDestroy(obj);
}

void GameObject::Destroy(Component* component) {
    if (component) Runtime::Current().RequestDestroy(component);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, bool hasFrameCalls) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->hasFrameCalls_ = hasFrameCalls;
    components_.push_back(std::move(component));
    Runtime& rt = Runtime::Current();
    rt.RegisterComponent(c);
    if (rt.authoring()) {
        // Authored fields are set after AddComponent; Awake and OnEnable wait for the scope to close.
        c->pendingAwake_ = true;
        rt.DeferAwake(c);
        return;
    }
    if (activeInHierarchy_) {
        c->awoken_ = true;
        SafeCall(*c, &Component::Awake, "Awake");
        if (c->enabled_ && !c->enableNotified_ && activeInHierarchy_) {
            c->enableNotified_ = true;
            SafeCall(*c, &Component::OnEnable, "OnEnable");
        }
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Index loops: a hook may add components or children; new ones are handled by their own attach.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->pendingAwake_) continue;
        if (now) {
            if (!c->awoken_) {
                c->awoken_ = true;
                SafeCall(*c, &Component::Awake, "Awake");
            }
            if (c->enabled_ && !c->enableNotified_ && activeInHierarchy_) {
                c->enableNotified_ = true;
                SafeCall(*c, &Component::OnEnable, "OnEnable");
            }
        } else if (c->enableNotified_) {
            c->enableNotified_ = false;
            SafeCall(*c, &Component::OnDisable, "OnDisable");
            Runtime::Current().NotifyDeactivated(c);
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        assert(p != this && "An object cannot become a child of its own descendant.");
    Vector3 world = transform_->position();
    // Take ownership out of the current owner.
    std::vector<std::unique_ptr<GameObject>>& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    assert(it != from.end() && "A scene object must be owned by its parent or its scene.");
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        if (newParent->scene_ != scene_) SetSceneRecursive(newParent->scene_);
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    if (keepWorldPosition) transform_->SetPosition(world);
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

// ---- Transform ----

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    if (!p) return localPosition_;
    return p->position() + localPosition_.Scaled(p->lossyScale());
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    if (!p) {
        localPosition_ = world;
        return;
    }
    Vector3 origin = p->position();
    Vector3 scale = p->lossyScale();
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition_ = {safeDiv(world.x - origin.x, scale.x), safeDiv(world.y - origin.y, scale.y),
                      safeDiv(world.z - origin.z, scale.z)};
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? localScale_.Scaled(p->lossyScale()) : localScale_;
}

// ---- Component ----

Transform& Component::transform() const {
    return gameObject_->transform();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || pendingAwake_) return;
    if (enabled && !enableNotified_) {
        if (!awoken_) {
            awoken_ = true;
            SafeCall(*this, &Component::Awake, "Awake");
        }
        enableNotified_ = true;
        SafeCall(*this, &Component::OnEnable, "OnEnable");
    } else if (!enabled && enableNotified_) {
        enableNotified_ = false;
        SafeCall(*this, &Component::OnDisable, "OnDisable");
        Runtime::Current().NotifyDeactivated(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyRequested_;
}

// ---- Scene ----

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;

GameObject* Scene::FindRootObject(const std::string& name) const {
    for (const auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

}  // namespace engine
