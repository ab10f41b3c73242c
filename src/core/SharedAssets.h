// The authored shared assets (channels and shared values) by name. An asset is loaded when a scene
// first references it and stays loaded while any component holds it; a value asset takes its
// authored initial value each time it is loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/ValueAsset.h"

namespace Quillon::SO {

class SharedAssets {
public:
    // Reads the authored initial values: {"floats": {"name": {"initialValue": n, "devDescription": ""}},
    // "ints": {...}}. False (logged) when the file cannot be read; unknown names then start at 0.
    static bool LoadDefinitions(const std::filesystem::path& file);
    static std::shared_ptr<GameEvent> Event(const std::string& name);
    static std::shared_ptr<FloatAsset> Float(const std::string& name);
    static std::shared_ptr<IntAsset> Int(const std::string& name);
};

}  // namespace Quillon::SO
