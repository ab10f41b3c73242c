#include "content/ContentRecords.h"

#include <nlohmann/json.hpp>

#include "content/ContentIds.h"
#include "engine/app/Log.h"
#include "engine/catalog/TextAsset.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Template.h"

namespace {

using nlohmann::json;
using Context = engine::ContentCatalog::FactoryContext;

std::optional<json> RecordOf(const engine::LoadedAsset& asset, std::string* error) {
    json j = json::parse(asset.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *error = "the record is not a JSON object";
        return std::nullopt;
    }
    return j;
}

std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

template <class T>
T Number(const json& j, const char* key, T fallback) {
    auto it = j.find(key);
    return it != j.end() && (it->is_number() || it->is_boolean()) ? it->get<T>() : fallback;
}

std::shared_ptr<const World> MakeWorld(const engine::LoadedAsset& asset, const Context& context, std::string* error) {
    auto j = RecordOf(asset, error);
    if (!j) return nullptr;
    auto world = std::make_shared<World>();
    world->worldId = Text(*j, "worldId");
    if (world->worldId.empty()) {
        *error = "the world record has no worldId";
        return nullptr;
    }
    world->worldDisplayName = Text(*j, "worldDisplayName");
    world->order = Number<int32_t>(*j, "order", 0);
    world->isDebug = Number<bool>(*j, "isDebug", false);
    world->showRibbon = Number<bool>(*j, "showRibbon", false);
    world->ribbonText = Text(*j, "ribbonText");
    if (auto c = j->find("ribbonColor"); c != j->end() && c->is_array() && c->size() == 4)
        world->ribbonColor = engine::Color((*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(),
                                           (*c)[3].get<float>());
    world->backgroundSprite = context.Object<engine::Sprite>(Text(*j, "backgroundSprite"));
    world->iconSprite = context.Object<engine::Sprite>(Text(*j, "iconSprite"));
    if (auto bokeh = Text(*j, "backgroundBokehTemplate"); !bokeh.empty())
        world->backgroundBokehTemplate = engine::Templates::Find(bokeh);
    return world;
}

std::shared_ptr<const Track> MakeTrack(const engine::LoadedAsset& asset, const Context& context, std::string* error) {
    auto j = RecordOf(asset, error);
    if (!j) return nullptr;
    auto track = std::make_shared<Track>();
    track->identifier = Text(*j, "identifier");
    track->world = context.Object<World>(Text(*j, "world"));
    track->trackDataText = context.Object<engine::TextAsset>(Text(*j, "trackDataText"));
    track->artworkSprite = context.Object<engine::Sprite>(Text(*j, "artworkSprite"));
    // Every track has a world and a chart; a record without them is broken content, not a track.
    if (track->identifier.empty() || !track->world || !track->trackDataText) {
        *error = "the track record lacks its identifier, world or chart";
        return nullptr;
    }
    track->title = Text(*j, "title");
    track->artist = Text(*j, "artist");
    track->level = Number<int32_t>(*j, "level", 0);
    track->difficulty = Number<int32_t>(*j, "difficulty", 0);
    track->description = Text(*j, "description");
    track->link = Text(*j, "link");
    track->isDebug = Number<bool>(*j, "isDebug", false);
    return track;
}

}  // namespace

void ContentRecords::Register(engine::ContentCatalog& catalog) {
    catalog.RegisterFactory<World>("world", MakeWorld);
    catalog.RegisterFactory<Track>("track", MakeTrack);
}

engine::CatalogHandle ContentRecords::FindTrack(engine::ContentCatalog& catalog, const std::string& identifier,
                                                std::function<void(std::shared_ptr<const Track>)> onFound) {
    return catalog.LoadAsset(ContentIds::TrackRecord(identifier),
                             [identifier, onFound = std::move(onFound)](const engine::CatalogHandle& h) {
                                 auto track = h.As<Track>();
                                 if (!track) engine::Log::Error("Track '" + identifier + "' not found: " + h.error());
                                 if (onFound) onFound(track);
                             });
}
