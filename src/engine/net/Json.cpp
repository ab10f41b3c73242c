/*
 * Wraps nlohmann::json so that bad text, absent members and wrong types all come back as an empty
 * result. The typed getters look the member up with Find and test its type before reading it,
 * because get<> on a mismatched type throws.
 */
#include "engine/net/Json.h"

#include <limits>

namespace engine {

std::optional<nlohmann::json> Json::Parse(std::string_view text) {
    // No parser callback, and no exceptions: a syntax error yields a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

std::optional<nlohmann::json> Json::ParseObject(std::string_view text) {
    std::optional<nlohmann::json> doc = Parse(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

std::string Json::Dump(const nlohmann::json& value) {
    // An indent of -1 keeps the text on one line, and non-ASCII characters are written unescaped.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Json::Dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const nlohmann::json* Json::Find(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    // The pointer refers into object, so it lasts only while that value lives unchanged.
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> Json::GetString(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = Find(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> Json::GetBool(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = Find(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<int64_t> Json::AsInt64(const nlohmann::json& value) {
    // Tested first because is_number_integer is also true for unsigned values. 9223372036854775808
    // is one past the signed maximum and gives nothing; -5 falls through to the signed read, and
    // 3.0 is a float and gives nothing.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    return std::nullopt;
}

std::optional<int64_t> Json::GetInt64(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = Find(object, key);
    if (!value) return std::nullopt;
    return AsInt64(*value);
}

std::optional<double> Json::GetNumber(const nlohmann::json& object, std::string_view key) {
    const nlohmann::json* value = Find(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

}  // namespace engine
