#include "menu/MenuTexts.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/AssetPaths.h"
#include "records/World.h"
#include "ui/Localization.h"
#include "ui/SupportedLanguages.h"
#include "ui/WordIDs.h"

namespace {

const nlohmann::json& Table() {
    static const nlohmann::json table = [] {
        std::ifstream in(AssetPaths::Root() / "ui" / "menu-texts.json");
        nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
        return parsed.is_object() ? parsed : nlohmann::json::object();
    }();
    return table;
}

}  // namespace

std::string MenuTexts::Get(std::string_view key) {
    const nlohmann::json& table = Table();
    auto entry = table.find(std::string(key));
    if (entry == table.end() || !entry->is_object()) return std::string(key);
    const std::string language(LanguageCode(Localization::GetCurrentLanguage()));
    for (const std::string& code : {language, std::string("en")}) {
        auto text = entry->find(code);
        if (text != entry->end() && text->is_string()) return text->get<std::string>();
    }
    return std::string(key);
}

std::string MenuTexts::WorldName(const World& world) {
    std::string id = "WORLD_" + world.worldId;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
    if (WordIDFromName(id)) return Localization::GetText(id);
    return Get(id);
}
