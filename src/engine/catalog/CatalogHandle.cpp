#include "engine/catalog/CatalogHandle.h"

namespace engine {

namespace {
const std::string NO_ERROR_TEXT;
const std::vector<LoadedAssetRef> NO_ASSETS;
}  // namespace

const std::string& CatalogHandle::error() const {
    return state_ ? state_->error : NO_ERROR_TEXT;
}
const std::vector<LoadedAssetRef>& CatalogHandle::assets() const {
    return state_ ? state_->assets : NO_ASSETS;
}

void CatalogHandle::Release() {
    if (!state_) return;
    state_->released = true;
    state_->assets.clear();
    state_.reset();
}

}  // namespace engine
