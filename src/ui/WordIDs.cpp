/*
 * Converts between text identifiers and their names, both generated from one macro list. The
 * numbers double as array indexes, which the compile-time check makes sound, and the reverse
 * lookup is a map built on first use.
 */
#include "ui/WordIDs.h"

#include <unordered_map>

namespace {

constexpr std::array<std::string_view, WORD_IDS_COUNT> NAMES = {
#define RIFFLINE_WORD_ID_NAME(name, number) #name,
    RIFFLINE_WORD_IDS(RIFFLINE_WORD_ID_NAME)
#undef RIFFLINE_WORD_ID_NAME
};

// Each member's number is its place in the list, so that AllWordIDs and the names line up.
constexpr bool NumberedInListOrder() {
    int32_t place = 0;
    bool inOrder = true;
// Numbers 0, 1, 3 fail at the third, where 3 is compared with place 2. After a mismatch `place`
// stops advancing, which no longer matters as the result stays false.
#define RIFFLINE_WORD_ID_CHECK(name, number) inOrder = inOrder && (number) == place++;
    RIFFLINE_WORD_IDS(RIFFLINE_WORD_ID_CHECK)
#undef RIFFLINE_WORD_ID_CHECK
    return inOrder;
}
static_assert(NumberedInListOrder(), "WordIDs are numbered 0, 1, 2, ... in the order of their list");

}  // namespace

const std::array<WordIDs, WORD_IDS_COUNT>& AllWordIDs() {
    static const std::array<WordIDs, WORD_IDS_COUNT> all = [] {
        std::array<WordIDs, WORD_IDS_COUNT> ids{};
        for (int32_t i = 0; i < WORD_IDS_COUNT; ++i) ids[static_cast<size_t>(i)] = static_cast<WordIDs>(i);
        return ids;
    }();
    return all;
}

std::string_view ToName(WordIDs id) {
    auto index = static_cast<int32_t>(id);
    // A number outside the list gives an empty name instead of reading past the array.
    if (index < 0 || index >= WORD_IDS_COUNT) return {};
    return NAMES[static_cast<size_t>(index)];
}

std::optional<WordIDs> WordIDFromName(std::string_view name) {
    // The keys are views of string literals in NAMES, so they stay valid for the whole run.
    // Matching is exact, including case.
    static const std::unordered_map<std::string_view, WordIDs> byName = [] {
        std::unordered_map<std::string_view, WordIDs> map;
        for (int32_t i = 0; i < WORD_IDS_COUNT; ++i)
            map.emplace(NAMES[static_cast<size_t>(i)], static_cast<WordIDs>(i));
        return map;
    }();
    auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}
