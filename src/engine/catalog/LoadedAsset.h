// One asset loaded from the content catalog: its catalog entry, its bytes (records, texts, pictures;
// clips keep only their decoded form) and the typed object a factory made of it (an AudioClip, a
// Sprite, a TextAsset, or a game record such as a track). Shared and never changed once loaded.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

struct LoadedAsset {
    std::string address;
    std::string type;  // "clip", "sprite", "text", or a type a factory was registered for
    std::vector<std::string> labels;
    std::string bytes;
    std::shared_ptr<const void> object;
    std::type_index objectType = std::type_index(typeid(void));

    // The typed object, or null when it is of another type.
    template <class T>
    std::shared_ptr<const T> As() const {
        if (objectType != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<const T>(object);
    }
};

using LoadedAssetRef = std::shared_ptr<const LoadedAsset>;

}  // namespace engine
