#include "core/SharedAssets.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

namespace Quillon::SO {
namespace {

struct Library {
    std::map<std::string, std::pair<float, std::string>> floatDefinitions;
    std::map<std::string, std::pair<int, std::string>> intDefinitions;
    std::map<std::string, std::weak_ptr<GameEvent>> events;
    std::map<std::string, std::weak_ptr<FloatAsset>> floats;
    std::map<std::string, std::weak_ptr<IntAsset>> ints;
};

Library& Lib() {
    static Library lib;
    return lib;
}

template <class TAsset, class TDefs>
std::shared_ptr<TAsset> LoadValue(std::map<std::string, std::weak_ptr<TAsset>>& loaded, const TDefs& defs,
                                  const std::string& name) {
    if (auto alive = loaded[name].lock()) return alive;
    auto asset = std::make_shared<TAsset>();
    if (auto it = defs.find(name); it != defs.end()) {
        asset->initialValue = it->second.first;
        asset->devDescription = it->second.second;
    }
    asset->OnAfterDeserialize();
    loaded[name] = asset;
    return asset;
}

}  // namespace

bool SharedAssets::LoadDefinitions(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("Shared values could not be read from " + file.string());
        return false;
    }
    try {
        nlohmann::json doc = nlohmann::json::parse(in);
        Library& lib = Lib();
        const nlohmann::json floats = doc.contains("floats") ? doc["floats"] : nlohmann::json::object();
        const nlohmann::json ints = doc.contains("ints") ? doc["ints"] : nlohmann::json::object();
        for (const auto& [name, def] : floats.items())
            lib.floatDefinitions[name] = {def.value("initialValue", 0.0f), def.value("devDescription", "")};
        for (const auto& [name, def] : ints.items())
            lib.intDefinitions[name] = {def.value("initialValue", 0), def.value("devDescription", "")};
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error("Shared values in " + file.string() + " are not valid: " + e.what());
        return false;
    }
    return true;
}

std::shared_ptr<GameEvent> SharedAssets::Event(const std::string& name) {
    auto& slot = Lib().events[name];
    if (auto alive = slot.lock()) return alive;
    auto channel = std::make_shared<GameEvent>(name);
    slot = channel;
    return channel;
}

std::shared_ptr<FloatAsset> SharedAssets::Float(const std::string& name) {
    return LoadValue(Lib().floats, Lib().floatDefinitions, name);
}

std::shared_ptr<IntAsset> SharedAssets::Int(const std::string& name) {
    return LoadValue(Lib().ints, Lib().intDefinitions, name);
}

}  // namespace Quillon::SO
