// Typed reads of request fields. A missing required field or a field of the wrong JSON type is answered
// with InvalidParams and an errorDetails entry naming the field.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace riffline::server::fields {

using nlohmann::json;

std::string RequireString(const json& body, const char* name);
std::optional<std::string> OptionalString(const json& body, const char* name);
std::optional<bool> OptionalBool(const json& body, const char* name);
// Integers only (a JSON number with a fraction is refused), within [min, max].
std::int64_t RequireInt(const json& body, const char* name, std::int64_t min, std::int64_t max);
std::optional<std::int64_t> OptionalInt(const json& body, const char* name, std::int64_t min, std::int64_t max);
// An array of strings.
std::optional<std::vector<std::string>> OptionalStringList(const json& body, const char* name);
// An object (or absent).
const json* OptionalObject(const json& body, const char* name);

// Throws InvalidParams for `name` with `message`.
[[noreturn]] void Invalid(const std::string& name, const std::string& message);

}  // namespace riffline::server::fields
