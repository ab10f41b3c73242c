#include "engine/catalog/AssetResolver.h"

#include <cassert>

namespace engine {

namespace {
AssetResolver* current = nullptr;
}

AssetResolver& AssetResolver::Current() {
    assert(current && "No asset resolver is set: call AssetResolver::SetCurrent first.");
    return *current;
}

bool AssetResolver::HasCurrent() {
    return current != nullptr;
}
void AssetResolver::SetCurrent(AssetResolver* resolver) {
    current = resolver;
}

}  // namespace engine
