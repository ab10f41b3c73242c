// An AssetResolver for tests and headless runs: addresses registered in memory, or files in a folder
// (a text "X" is read from "X", "X.json" or "X.txt"; a clip "X" from "X.wav", 16-bit or float PCM).
// Completions are posted to the main-thread queue, so they run at the start of the next frame.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/catalog/AssetResolver.h"

namespace engine {

class MemoryAssetResolver : public AssetResolver {
public:
    MemoryAssetResolver() = default;
    explicit MemoryAssetResolver(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void RegisterClip(const std::string& address, std::shared_ptr<const AudioClip> clip);
    void RegisterText(const std::string& address, std::string text);
    void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    AssetHandle LoadClip(const std::string& address, Completion onComplete = nullptr) override;
    AssetHandle LoadText(const std::string& address, Completion onComplete = nullptr) override;

private:
    AssetHandle Request(const std::string& address, bool clip, Completion onComplete);
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::map<std::string, std::shared_ptr<const TextAsset>> texts_;
    std::filesystem::path folder_;
};

}  // namespace engine
