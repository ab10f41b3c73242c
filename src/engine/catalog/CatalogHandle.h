// The handle of one catalog operation (load by address, load by labels, download): pending until the
// catalog completes it on the main thread, then succeeded with its assets or failed with a reason.
// Holding the handle keeps its assets loaded; Release gives them back. Copies share one operation.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalog/AssetHandle.h"
#include "engine/catalog/LoadedAsset.h"

namespace engine {

class CatalogHandle {
public:
    struct State {
        AssetStatus status = AssetStatus::PENDING;
        std::string error;
        std::vector<LoadedAssetRef> assets;  // in delivery order
        std::atomic<float> percentComplete{0};
        std::atomic<bool> released{false};
    };

    CatalogHandle() = default;
    explicit CatalogHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool IsValid() const { return state_ != nullptr; }
    AssetStatus status() const { return state_ ? state_->status : AssetStatus::NONE; }
    bool IsDone() const { return status() == AssetStatus::SUCCEEDED || status() == AssetStatus::FAILED; }
    bool succeeded() const { return status() == AssetStatus::SUCCEEDED; }
    const std::string& error() const;
    // 0..1, updated by the worker as the operation proceeds.
    float percentComplete() const { return state_ ? state_->percentComplete.load() : 0; }
    const std::vector<LoadedAssetRef>& assets() const;
    // The first asset (a load by address has exactly one), or null.
    LoadedAssetRef asset() const { return assets().empty() ? nullptr : assets().front(); }
    template <class T>
    std::shared_ptr<const T> As() const {
        auto a = asset();
        return a ? a->As<T>() : nullptr;
    }

    // Drops this operation's hold on its assets; pending callbacks no longer run. Safe when invalid.
    void Release();

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
