// Wall-clock time of the service: milliseconds since the Unix epoch, and the protocol's date text.
#pragma once

#include <cstdint>
#include <string>

namespace riffline::server {

// Milliseconds since 1970-01-01T00:00:00Z.
std::int64_t NowMs();
// ISO 8601 UTC with milliseconds, e.g. "2026-12-23T10:44:20.123Z".
std::string FormatIsoTime(std::int64_t unixMs);

}  // namespace riffline::server

#include <optional>
#include <string_view>

namespace riffline::server {
// Reads "YYYY-MM-DDTHH:MM:SS[.mmm]Z"; nullopt for anything else.
std::optional<std::int64_t> ParseIsoTime(std::string_view text);
}  // namespace riffline::server
