#include "engine/catalog/AssetHandle.h"

#include "engine/audio/AudioClip.h"
#include "engine/catalog/TextAsset.h"

namespace engine {

namespace {
const std::string EMPTY;
}

const std::string& AssetHandle::address() const {
    return state_ ? state_->address : EMPTY;
}
const std::string& AssetHandle::error() const {
    return state_ ? state_->error : EMPTY;
}

void AssetHandle::Release() {
    if (!state_) return;
    state_->released = true;
    state_->clip.reset();
    state_->text.reset();
    state_.reset();
}

}  // namespace engine
