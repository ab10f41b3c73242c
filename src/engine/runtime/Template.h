// Templates: named factories that build an object tree (a tile, a list row, a popup), the way a
// designer's prefab would. Instantiate places the new tree as the last child of a parent.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;

struct Template {
    std::string name;
    // Builds the object tree under `parent` (or at the scene root) and returns its root.
    std::function<GameObject*(GameObject* parent)> build;
};

using TemplateRef = std::shared_ptr<const Template>;

class Templates {
public:
    static TemplateRef Register(std::string name, std::function<GameObject*(GameObject*)> build);
    // The registered template, or null when no such name exists.
    static TemplateRef Find(const std::string& name);
};

// Builds an instance inside an authoring scope, so its components wake after their fields are set.
GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);

}  // namespace engine
