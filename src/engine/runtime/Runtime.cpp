#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <map>
#include <string>

#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/FrameGuard.h"
#include "engine/runtime/GameObject.h"

namespace engine {

Runtime* Runtime::current_ = nullptr;

namespace {

std::map<std::string, SceneBuilder>& SceneRegistry() {
    static std::map<std::string, SceneBuilder> registry;
    return registry;
}

}  // namespace

void SafeCall(Component& c, void (Component::*hook)(), const char* hookName) {
    GuardedCall([&] { return std::string(hookName) + " of " + c.gameObject().name(); }, [&] { (c.*hook)(); });
}

namespace {

// A service's own step is guarded as a whole as the last line of defence; the services guard each
// piece of game code they call themselves, so that one failure does not skip the others.
void RunServiceStep(RuntimeService& service, void (RuntimeService::*step)(), const char* stepName) {
    GuardedCall([&] { return std::string("A service's ") + stepName; }, [&] { (service.*step)(); });
}

}  // namespace

Runtime::Runtime() : activeScene_(std::make_unique<Scene>("Untitled")) {
    assert(current_ == nullptr && "Only one engine runtime may exist at a time.");
    current_ = this;
    components_.reserve(4096);
    destroyRequests_.reserve(256);
}

Runtime::~Runtime() {
    // Objects go first (their OnDestroy may still use services), then services.
    for (auto* scene : {activeScene_.get(), &persistentScene_}) {
        while (!scene->roots_.empty()) DestroyImmediate(scene->roots_.back().get());
    }
    serviceOrder_.clear();
    services_.clear();
    current_ = nullptr;
}

Runtime& Runtime::Current() {
    assert(current_ && "No engine runtime exists: create an engine::Runtime first.");
    return *current_;
}

bool Runtime::HasCurrent() {
    return current_ != nullptr;
}

void Runtime::RegisterComponent(Component* c) {
    c->createdFrame_ = frameCount_;
    c->registered_ = true;
    ++liveComponents_;
    // Components with nothing to do each frame (sprites, colliders, …) stay out of the frame's loops,
    // which would otherwise touch every one of them, and its object, twice a frame.
    if (!c->hasFrameCalls_) return;
    c->runtimeIndex_ = static_cast<int32_t>(components_.size());
    components_.push_back(c);
}

void Runtime::UnregisterComponent(Component* c) {
    if (!c->registered_) return;
    c->registered_ = false;
    --liveComponents_;
    if (c->runtimeIndex_ < 0) return;
    components_[static_cast<size_t>(c->runtimeIndex_)] = nullptr;
    c->runtimeIndex_ = -1;
    ++holes_;
}

void Runtime::DeferAwake(Component* c) {
    pendingAwake_.emplace_back(c);
}

void Runtime::EndAuthoring() {
    assert(authoringDepth_ > 0 && "EndAuthoring without BeginAuthoring.");
    if (--authoringDepth_ > 0) return;
    // Index loop: an Awake may author further objects, which join the same list.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i].Get();
        if (!c) continue;
        c->pendingAwake_ = false;
        if (!c->gameObject().activeInHierarchy() || c->destroyRequested_) continue;
        c->awoken_ = true;
        SafeCall(*c, &Component::Awake, "Awake");
        if (c->enabled_ && !c->enableNotified_ && c->gameObject().activeInHierarchy()) {
            c->enableNotified_ = true;
            SafeCall(*c, &Component::OnEnable, "OnEnable");
        }
    }
    pendingAwake_.clear();
}

void Runtime::Step(double deltaSeconds) {
    ++frameCount_;
    deltaTime_ = deltaSeconds;
    time_ += deltaSeconds;
    inFrame_ = true;
    MainThreadQueue::Drain();
    for (size_t i = 0; i < serviceOrder_.size(); ++i)
        RunServiceStep(*serviceOrder_[i], &RuntimeService::BeforeUpdate, "BeforeUpdate");
    RunStartAndUpdate();
    for (size_t i = 0; i < serviceOrder_.size(); ++i)
        RunServiceStep(*serviceOrder_[i], &RuntimeService::AfterUpdate, "AfterUpdate");
    RunLateUpdate();
    for (size_t i = 0; i < serviceOrder_.size(); ++i)
        RunServiceStep(*serviceOrder_[i], &RuntimeService::AfterLateUpdate, "AfterLateUpdate");
    inFrame_ = false;
    ProcessDestroyRequests();
    ApplyPendingSceneLoad();
    CompactComponents();
    for (size_t i = 0; i < serviceOrder_.size(); ++i)
        RunServiceStep(*serviceOrder_[i], &RuntimeService::EndOfFrame, "EndOfFrame");
}

void Runtime::RunStartAndUpdate() {
    // Components created during this frame wait for the next one; the bound is taken once.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->createdFrame_ < frameCount_ && c->isActiveAndEnabled() &&
            !c->pendingAwake_) {
            c->started_ = true;
            SafeCall(*c, &Component::Start, "Start");
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) SafeCall(*c, &Component::Update, "Update");
    }
}

void Runtime::RunLateUpdate() {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) SafeCall(*c, &Component::LateUpdate, "LateUpdate");
    }
}

void Runtime::RequestDestroy(GameObject* obj) {
    if (obj->destroyRequested_) return;
    obj->destroyRequested_ = true;
    destroyRequests_.emplace_back(static_cast<Object*>(obj));
}

void Runtime::RequestDestroy(Component* c) {
    if (c->destroyRequested_) return;
    c->destroyRequested_ = true;
    destroyRequests_.emplace_back(static_cast<Object*>(c));
}

void Runtime::NotifyDeactivated(Component* c) {
    (void)c;  // routines check their owner each frame; kept as a hook for services that track owners
}

void Runtime::ProcessDestroyRequests() {
    // Index loop with a life check: OnDestroy may request further destruction, and a request may name
    // an object that an earlier request already destroyed with its parent.
    for (size_t i = 0; i < destroyRequests_.size(); ++i) {
        Object* target = destroyRequests_[i].Get();
        if (!target) continue;
        if (auto* obj = dynamic_cast<GameObject*>(target)) {
            DestroyTree(obj);
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            if (c->enableNotified_) {
                c->enableNotified_ = false;
                SafeCall(*c, &Component::OnDisable, "OnDisable");
            }
            if (c->awoken_) SafeCall(*c, &Component::OnDestroy, "OnDestroy");
            UnregisterComponent(c);
            auto& list = c->gameObject_->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
    }
    destroyRequests_.clear();
}

void Runtime::CallOnDisableTree(GameObject* obj) {
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->enableNotified_) {
            c->enableNotified_ = false;
            SafeCall(*c, &Component::OnDisable, "OnDisable");
        }
    }
    for (size_t i = 0; i < obj->children_.size(); ++i) CallOnDisableTree(obj->children_[i].get());
}

void Runtime::CallOnDestroyTree(GameObject* obj) {
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        c->destroyRequested_ = true;
        if (c->awoken_) SafeCall(*c, &Component::OnDestroy, "OnDestroy");
    }
    for (size_t i = 0; i < obj->children_.size(); ++i) CallOnDestroyTree(obj->children_[i].get());
}

void Runtime::UnregisterTree(GameObject* obj) {
    for (auto& c : obj->components_) UnregisterComponent(c.get());
    for (auto& child : obj->children_) UnregisterTree(child.get());
}

void Runtime::DestroyTree(GameObject* obj) {
    obj->destroyRequested_ = true;
    obj->activeInHierarchy_ = false;
    CallOnDisableTree(obj);
    CallOnDestroyTree(obj);
    UnregisterTree(obj);
    // Take ownership from the parent or the scene and free the tree.
    auto& from = obj->parent_ ? obj->parent_->children_ : obj->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [obj](const auto& p) { return p.get() == obj; });
    if (it != from.end()) {
        std::unique_ptr<GameObject> doomed = std::move(*it);
        from.erase(it);
    }
}

void Runtime::DestroyImmediate(GameObject* obj) {
    DestroyTree(obj);
}

void Runtime::ApplyPendingSceneLoad() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    LoadSceneNow(name);
}

void Runtime::LoadSceneNow(const std::string& name) {
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->BeforeSceneUnload();
    Scene& old = *activeScene_;
    // Disable everything first, then destroy: a component's OnDisable may still reach its neighbours.
    for (auto& root : old.roots_) {
        root->activeInHierarchy_ = false;
        CallOnDisableTree(root.get());
    }
    while (!old.roots_.empty()) DestroyTree(old.roots_.back().get());
    ProcessDestroyRequests();
    activeScene_ = std::make_unique<Scene>(name);
    SceneBuilder builder = it->second;  // copy: the builder may register scenes
    {
        AuthoringScope scope;
        builder(*activeScene_);
    }
}

void Runtime::CompactComponents() {
    if (holes_ < 256 || holes_ * 4 < components_.size()) return;
    size_t out = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->runtimeIndex_ = static_cast<int32_t>(out);
        components_[out++] = c;
    }
    components_.resize(out);
    holes_ = 0;
}

// ---- SceneManager ----

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    SceneRegistry()[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) {
    return SceneRegistry().count(name) != 0;
}

void SceneManager::LoadScene(const std::string& name) {
    Runtime::Current().RequestSceneLoad(name);
}

Scene* SceneManager::ActiveScene() {
    return &Runtime::Current().activeScene();
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    while (obj->parent()) obj = obj->parent();
    Scene& persistent = Runtime::Current().persistentScene();
    Scene* from = obj->scene();
    if (from == &persistent) return;
    auto& roots = from->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [obj](const auto& p) { return p.get() == obj; });
    if (it == roots.end()) return;
    std::unique_ptr<GameObject> moved = std::move(*it);
    roots.erase(it);
    persistent.roots_.push_back(std::move(moved));
    obj->SetSceneRecursive(&persistent);
}

}  // namespace engine
