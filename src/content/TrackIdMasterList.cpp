#include "content/TrackIdMasterList.h"

#include <nlohmann/json.hpp>

#include "records/World.h"

const std::vector<std::string>& TrackIdMasterList::ReturnList(const World* world) const {
    return const_cast<TrackIdMasterList*>(this)->ReturnList(world);
}

std::vector<std::string>& TrackIdMasterList::ReturnList(const World* world) {
    if (!world) return powerMetalList;
    const std::string& id = world->worldId;
    if (id == "power_metal") return powerMetalList;
    if (id == "thrash_metal") return thrashMetalList;
    if (id == "djent") return djentList;
    if (id == "melodeath") return melodeathList;
    if (id == "black_metal") return blackMetalList;
    if (id == "heavy_metal") return heavyMetalList;
    return powerMetalList;
}

std::optional<TrackIdMasterList> TrackIdMasterList::FromJson(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    TrackIdMasterList list;
    auto read = [&](const char* field, std::vector<std::string>& into) {
        if (!j.contains(field)) return true;
        if (!j[field].is_array()) return false;
        for (const auto& id : j[field]) {
            if (!id.is_string()) return false;
            into.push_back(id.get<std::string>());
        }
        return true;
    };
    if (!read("powerMetalList", list.powerMetalList) || !read("thrashMetalList", list.thrashMetalList) ||
        !read("djentList", list.djentList) || !read("melodeathList", list.melodeathList) ||
        !read("blackMetalList", list.blackMetalList) || !read("heavyMetalList", list.heavyMetalList))
        return std::nullopt;
    return list;
}
