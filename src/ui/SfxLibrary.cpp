#include "ui/SfxLibrary.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "core/AssetPaths.h"
#include "engine/app/Log.h"
#include "engine/audio/OggVorbisClip.h"

namespace {

const nlohmann::json& Definitions() {
    static const nlohmann::json definitions = [] {
        std::ifstream in(AssetPaths::Root() / "ui" / "sounds.json");
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            engine::Log::Warning(
                "SfxLibrary: assets/ui/sounds.json is missing or not valid; sounds play at full volume");
            return nlohmann::json::object();
        }
        return j;
    }();
    return definitions;
}

float Number(const nlohmann::json& j, const char* key, float fallback) {
    return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<float>() : fallback;
}

}  // namespace

std::filesystem::path SfxLibrary::Folder() {
    if (const char* dir = std::getenv("RIFFLINE_SFX_DIR"); dir && *dir) return dir;
#ifdef RIFFLINE_SFX_DIR
    return RIFFLINE_SFX_DIR;
#else
    return "sfx";
#endif
}

std::vector<std::string> SfxLibrary::Names(const std::string& kind) {
    std::vector<std::string> names;
    const nlohmann::json& d = Definitions();
    if (d.contains(kind) && d[kind].is_object())
        for (const auto& [name, value] : d[kind].items()) names.push_back(name);
    return names;
}

std::shared_ptr<const SFXClip> SfxLibrary::Get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const SFXClip>> loaded;
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    nlohmann::json entry = nlohmann::json::object();
    for (const char* kind : {"ui", "game"})
        if (Definitions().contains(kind) && Definitions()[kind].contains(name))
            entry = Definitions()[kind][name];
    auto sfx = std::make_shared<SFXClip>();
    sfx->volume = Number(entry, "volume", 1);
    sfx->volumeVariation = Number(entry, "volumeVariation", 0);
    sfx->pitch = Number(entry, "pitch", 1);
    sfx->pitchVariation = Number(entry, "pitchVariation", 0);
    const std::filesystem::path file = Folder() / (name + ".ogg");
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        sfx->clip = engine::OggVorbisClip::Load(file, engine::AudioLoadType::DecompressOnLoad, name);
    if (!sfx->clip) {
        engine::Log::Warning("SfxLibrary: no sound " + file.string() + "; playing silence instead");
        sfx->clip = engine::AudioClip::CreateSilent(name, Number(entry, "seconds", 0.15f));
    }
    loaded.emplace(name, sfx);
    return sfx;
}
