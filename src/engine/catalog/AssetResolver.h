// Loads assets by address, asynchronously: the completion callback runs on the main thread at the start
// of a later frame with the handle, succeeded or failed. The content catalog backs this with downloadable
// packs; MemoryAssetResolver serves tests and headless runs. One resolver is current per process.
#pragma once

#include <functional>
#include <string>

#include "engine/catalog/AssetHandle.h"

namespace engine {

class AssetResolver {
public:
    using Completion = std::function<void(const AssetHandle&)>;

    virtual ~AssetResolver() = default;
    virtual AssetHandle LoadClip(const std::string& address, Completion onComplete = nullptr) = 0;
    virtual AssetHandle LoadText(const std::string& address, Completion onComplete = nullptr) = 0;
    // Gives the asset back; the handle becomes invalid.
    virtual void Release(AssetHandle& handle) { handle.Release(); }

    // The resolver in use; asserts one was set.
    static AssetResolver& Current();
    static bool HasCurrent();
    // Borrowed; the caller keeps it alive while it is current (null clears).
    static void SetCurrent(AssetResolver* resolver);
};

}  // namespace engine
