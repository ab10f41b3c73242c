#include "content/AssetLoader.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/app/Log.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/routine/Invoke.h"

AssetLoader* AssetLoader::instance_ = nullptr;

void AssetLoader::Awake() {
    if (!instance_) instance_ = this;
    loadedTracks_.clear();
    loadedWorlds_.clear();
}

void AssetLoader::OnDestroy() {
    load_.Release();
    if (instance_ == this) instance_ = nullptr;
}

void AssetLoader::Start() {
    isDebug = GameManager::Instance() ? GameManager::Instance()->isDebug : false;
    engine::Invoke(this, &AssetLoader::Load, 0.2f);
}

void AssetLoader::Load() {
    engine::ContentCatalog* source = catalog;
    if (!source && engine::AssetResolver::HasCurrent())
        source = dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current());
    if (!source) {
        engine::Log::Error("AssetLoader: no content catalog to load from");
        return;
    }
    // A load started again replaces the earlier one, whose late deliveries must not land in the new lists.
    load_.Release();
    loadedTracks_.clear();
    loadedWorlds_.clear();
    load_ = source->LoadAssets(
        assetLabels,
        [this](const engine::LoadedAsset& asset) {
            if (auto track = asset.As<Track>()) loadedTracks_.push_back(track);
            else if (auto world = asset.As<World>()) loadedWorlds_.push_back(world);
        },
        [this](const engine::CatalogHandle& h) {
            if (!h.succeeded()) {
                // Nothing is raised, so the menu stays behind its doors; the log says why (Escape still
                // offers the quit prompt there).
                engine::Log::Error("AssetLoader: the catalog could not be loaded: " + h.error());
                return;
            }
            isLoaded = true;
            if (assetLoadedEvent) assetLoadedEvent->Raise();
        });
}

std::optional<AssetLoader::TrackList> AssetLoader::LoadedTracks() const {
    if (loadedTracks_.empty()) return std::nullopt;
    if (isDebug) return loadedTracks_;
    TrackList visible;
    for (const auto& t : loadedTracks_)
        if (!t->isDebug) visible.push_back(t);
    return visible;
}

std::optional<AssetLoader::WorldList> AssetLoader::LoadedWorlds() const {
    if (loadedWorlds_.empty()) return std::nullopt;
    WorldList visible;
    for (const auto& w : loadedWorlds_)
        if (isDebug || !w->isDebug) visible.push_back(w);
    std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    return visible;
}

std::optional<AssetLoader::TrackList> AssetLoader::GetTracksWithCategory(const std::string& worldId) const {
    auto tracks = LoadedTracks();
    if (!tracks) return std::nullopt;
    TrackList ofWorld;
    for (const auto& t : *tracks)
        if (t->world && t->world->worldId == worldId) ofWorld.push_back(t);
    return ofWorld;
}
