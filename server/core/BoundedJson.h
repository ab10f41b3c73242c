// Parsing JSON that comes from clients: nesting is bounded while parsing, so no later step (copying,
// serializing, destroying) can recurse deeper than the bound.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace riffline::server {

constexpr int maxJsonDepth = 64;

// The parsed value, or a discarded value (is_discarded()) when the text is not JSON or nests arrays and
// objects deeper than `maxDepth`.
nlohmann::json ParseBoundedJson(std::string_view text, int maxDepth = maxJsonDepth);

}  // namespace riffline::server
