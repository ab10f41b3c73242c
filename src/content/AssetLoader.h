// Loads every Track and World record of the content catalog by label when the menu starts, keeps them
// in delivery order, and answers the menus: the visible worlds by `order`, the visible tracks, and a
// world's tracks. Debug records are hidden unless the application runs in debug mode. Raises
// assetLoadedEvent once everything has arrived; until a record arrives the queries answer nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "engine/catalog/CatalogHandle.h"
#include "engine/runtime/Component.h"
#include "records/Track.h"
#include "records/World.h"

namespace engine {
class ContentCatalog;
}

class AssetLoader : public engine::Component {
public:
    using TrackList = std::vector<std::shared_ptr<const Track>>;
    using WorldList = std::vector<std::shared_ptr<const World>>;

    static AssetLoader* Instance() { return instance_; }

    bool isLoaded = false;
    std::vector<std::string> assetLabels{"tracks", "worlds"};  // authored
    bool isDebug = false;
    std::shared_ptr<Quillon::SO::GameEvent> assetLoadedEvent;  // authored
    // The catalog to load from (borrowed); null: the current asset resolver, when it is a catalog.
    engine::ContentCatalog* catalog = nullptr;

    // Visible tracks in delivery order (the loaded list itself in debug mode); nothing before any arrived.
    std::optional<TrackList> LoadedTracks() const;
    // Visible worlds sorted by `order`, ties in delivery order; nothing before any arrived.
    std::optional<WorldList> LoadedWorlds() const;
    // The visible tracks whose world id is exactly `worldId` (maybe none); nothing before any track arrived.
    std::optional<TrackList> GetTracksWithCategory(const std::string& worldId) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Starts the load; run 0.2 s after Start.
    void Load();

private:
    static AssetLoader* instance_;
    TrackList loadedTracks_;
    WorldList loadedWorlds_;
    engine::CatalogHandle load_;
};
