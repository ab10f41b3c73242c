// Small JSON helpers for network code: parsing and typed field reads that never throw, and compact
// writing that survives text which is not valid UTF-8.
//   auto doc = engine::Json::Parse(body);             // nothing when the text is not JSON
//   auto code = engine::Json::GetInt64(*doc, "code"); // nothing when absent or not an integer
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Json {
public:
    static std::optional<nlohmann::json> Parse(std::string_view text);
    static std::optional<nlohmann::json> ParseObject(std::string_view text);  // only a JSON object
    // Compact text; invalid UTF-8 in strings is replaced rather than thrown about.
    static std::string Dump(const nlohmann::json& value);
    static std::string Dump(const nlohmann::ordered_json& value);

    // The member, or null when `object` is not an object or has no such member.
    static const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);
    static std::optional<std::string> GetString(const nlohmann::json& object, std::string_view key);
    static std::optional<bool> GetBool(const nlohmann::json& object, std::string_view key);
    // A JSON integer (no fraction, no exponent) that fits in 64 signed bits.
    static std::optional<int64_t> GetInt64(const nlohmann::json& object, std::string_view key);
    static std::optional<int64_t> AsInt64(const nlohmann::json& value);
    // Any JSON number.
    static std::optional<double> GetNumber(const nlohmann::json& object, std::string_view key);
};

}  // namespace engine
