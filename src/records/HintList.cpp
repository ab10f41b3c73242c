#include "records/HintList.h"

#include <nlohmann/json.hpp>

std::optional<HintList> HintList::FromJson(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("allHints") || !j["allHints"].is_array()) return std::nullopt;
    HintList list;
    for (const auto& hint : j["allHints"]) {
        if (!hint.is_string()) return std::nullopt;
        list.allHints.push_back(hint.get<std::string>());
    }
    return list;
}
