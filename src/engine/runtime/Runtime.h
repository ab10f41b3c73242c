// The engine's frame runtime: owns scenes, the live component list, the frame clock and services,
// and steps one frame at a time. One runtime is current per process (tests create a fresh one each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"
#include "engine/runtime/Scene.h"

namespace engine {

class Component;
class GameObject;

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime that frame code runs in; asserts that one exists.
    static Runtime& Current();
    static bool HasCurrent();

    // Runs one frame that lasted `deltaSeconds` of game time.
    void Step(double deltaSeconds);

    // Replaces the active scene right away (start-up, tests); LoadScene does it at the end of the frame.
    void LoadSceneNow(const std::string& name);
    void RequestSceneLoad(const std::string& name) { pendingScene_ = name; }

    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return persistentScene_; }

    int64_t frameCount() const { return frameCount_; }
    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    // True while the frame's update phases run (between Step's start and its end-of-frame work).
    bool inFrame() const { return inFrame_; }

    template <class T>
    T& Service() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end()) return static_cast<T&>(*it->second);
        auto service = std::make_unique<T>();
        T& ref = *service;
        serviceOrder_.push_back(service.get());
        services_.emplace(std::type_index(typeid(T)), std::move(service));
        return ref;
    }
    template <class T>
    T* FindService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Authoring: while a scope is open, components added get Awake/OnEnable only when the outermost
    // scope closes, after the builder has set their authored fields (scene builders, templates).
    void BeginAuthoring() { ++authoringDepth_; }
    void EndAuthoring();
    bool authoring() const { return authoringDepth_ > 0; }
    void DeferAwake(Component* c);

    // Number of live components (for benchmarks and tests).
    size_t componentCount() const { return liveComponents_; }

    // Called by GameObject; not for game code.
    void RegisterComponent(Component* c);
    void RequestDestroy(GameObject* obj);
    void RequestDestroy(Component* c);
    void DestroyImmediate(GameObject* obj);
    void NotifyDeactivated(Component* c);

private:
    void RunStartAndUpdate();
    void RunLateUpdate();
    void ProcessDestroyRequests();
    void DestroyTree(GameObject* obj);
    void CallOnDisableTree(GameObject* obj);
    void CallOnDestroyTree(GameObject* obj);
    void UnregisterTree(GameObject* obj);
    void UnregisterComponent(Component* c);
    void ApplyPendingSceneLoad();
    void CompactComponents();

    static Runtime* current_;
    Scene persistentScene_{"DontDestroyOnLoad"};
    std::unique_ptr<Scene> activeScene_;
    std::string pendingScene_;
    std::vector<Component*> components_;
    size_t liveComponents_ = 0;
    size_t holes_ = 0;
    std::vector<Ref<Object>> destroyRequests_;  // handles: a request may die with its parent first
    std::unordered_map<std::type_index, std::unique_ptr<RuntimeService>> services_;
    std::vector<RuntimeService*> serviceOrder_;
    int64_t frameCount_ = 0;
    double time_ = 0;
    double deltaTime_ = 0;
    bool inFrame_ = false;
    int authoringDepth_ = 0;
    std::vector<Ref<Component>> pendingAwake_;
};

// Opens an authoring scope for its lifetime (see Runtime::BeginAuthoring).
class AuthoringScope {
public:
    AuthoringScope() { Runtime::Current().BeginAuthoring(); }
    ~AuthoringScope() { Runtime::Current().EndAuthoring(); }
    AuthoringScope(const AuthoringScope&) = delete;
    AuthoringScope& operator=(const AuthoringScope&) = delete;
};

// Runs a component hook; an exception is logged with the object's name and never crosses the frame.
void SafeCall(Component& c, void (Component::*hook)(), const char* hookName);

}  // namespace engine
