// Texts of the menu's own labels that the shared text table does not hold (search, the player's own
// tracks, the results screen's extra lines), in every language, read from assets/ui/menu-texts.json.
// A missing text reads as its key.
#pragma once

#include <string>
#include <string_view>

class World;

class MenuTexts {
public:
    // The text of `key` in the current language, else English, else the key.
    static std::string Get(std::string_view key);
    // The world's localized name: the text "WORLD_" + the upper-cased id, or the menu's own text for a
    // world the shared table does not know (the player's own tracks).
    static std::string WorldName(const World& world);
};
