// The game's side of the content catalog: turns "track" and "world" assets into the Track and World
// records (a track's world is the very World object its world's load gives), and finds a track by id.
//   engine::ContentCatalog catalog;  ContentRecords::Register(catalog);  catalog.Initialize(folder);
//   ContentRecords::FindTrack(catalog, "through_the_mist", [](std::shared_ptr<const Track> t) { ... });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/catalog/ContentCatalog.h"
#include "records/Track.h"
#include "records/World.h"

class ContentRecords {
public:
    static void Register(engine::ContentCatalog& catalog);

    // Loads the track's record (with its chart, artwork and world); the callback runs on the main thread
    // with the track, or null when the catalog has no such track or it cannot be loaded (logged).
    static engine::CatalogHandle FindTrack(engine::ContentCatalog& catalog, const std::string& identifier,
                                           std::function<void(std::shared_ptr<const Track>)> onFound);
};
