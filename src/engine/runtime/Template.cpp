/*
 * Keeps a process-wide table of shared templates by name and runs a template's build function
 * inside an authoring scope.
 */
#include "engine/runtime/Template.h"

#include <map>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

std::map<std::string, TemplateRef>& Registry() {
    static std::map<std::string, TemplateRef> registry;
    return registry;
}

}  // namespace

TemplateRef Templates::Register(std::string name, std::function<GameObject*(GameObject*)> build) {
    // The name is copied here because the next line moves it into the key. Registering a name
    // again replaces its entry, while earlier holders keep theirs.
    auto tmpl = std::make_shared<const Template>(Template{name, std::move(build)});
    Registry()[std::move(name)] = tmpl;
    return tmpl;
}

TemplateRef Templates::Find(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
    AuthoringScope scope;
    return tmpl.build(parent);
}

}  // namespace engine
