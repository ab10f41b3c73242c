// A scene: the root objects that one scene builder created. Scenes are registered by name and
// loaded through SceneManager; the runtime also keeps one persistent scene for objects that survive loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return roots_; }
    GameObject* FindRootObject(const std::string& name) const;

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneManager;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

// Scene loading by name. LoadScene replaces the current scene at the end of the frame: every object of
// the old scene is disabled and destroyed, then the new scene's builder runs.
class SceneManager {
public:
    static void Register(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    static void LoadScene(const std::string& name);
    static Scene* ActiveScene();
    // Moves an object (its root, if it has a parent) into the persistent scene.
    static void DontDestroyOnLoad(GameObject* obj);
};

}  // namespace engine
