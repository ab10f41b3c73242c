#include "core/PersistIdentifier.h"

#include <cassert>
#include <iterator>

namespace {

constexpr std::string_view KEYS[] = {
#define RIFFLINE_PERSIST_IDENTIFIER_KEY(name) #name,
    RIFFLINE_PERSIST_IDENTIFIERS(RIFFLINE_PERSIST_IDENTIFIER_KEY)
#undef RIFFLINE_PERSIST_IDENTIFIER_KEY
};

}  // namespace

std::string_view ToKey(PersistIdentifier id) {
    auto index = static_cast<size_t>(id);
    assert(index < std::size(KEYS) && "PersistIdentifier out of range.");
    return index < std::size(KEYS) ? KEYS[index] : std::string_view{};
}
