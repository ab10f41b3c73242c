// The handle of one asset request: pending until the resolver completes it (always on the main thread,
// never inside the call that made the request), then succeeded with its asset or failed with a reason.
// Release gives the asset back to its resolver; copies of a handle share one request.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioClip;
struct TextAsset;

enum class AssetStatus { NONE, PENDING, SUCCEEDED, FAILED };

class AssetHandle {
public:
    AssetHandle() = default;

    bool IsValid() const { return state_ != nullptr; }
    AssetStatus status() const { return state_ ? state_->status : AssetStatus::NONE; }
    bool IsDone() const { return status() == AssetStatus::SUCCEEDED || status() == AssetStatus::FAILED; }
    bool succeeded() const { return status() == AssetStatus::SUCCEEDED; }
    const std::string& address() const;
    const std::string& error() const;
    // The loaded asset, or null (not loaded, failed, or of the other kind).
    std::shared_ptr<const AudioClip> clip() const { return succeeded() ? state_->clip : nullptr; }
    std::shared_ptr<const TextAsset> text() const { return succeeded() ? state_->text : nullptr; }

    // Drops this request's hold on the asset; the handle becomes invalid. Safe on an invalid handle.
    void Release();

    struct State {
        std::string address;
        AssetStatus status = AssetStatus::PENDING;
        std::string error;
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<const TextAsset> text;
        bool released = false;
    };
    explicit AssetHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    State* state() const { return state_.get(); }

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
