#include "server/content/ByteRange.h"

#include <charconv>
#include <optional>

namespace riffline::server {

namespace {

std::optional<std::uint64_t> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

ByteRange Whole(std::uint64_t size) {
    return {ByteRange::Kind::WHOLE, 0, size};
}

}  // namespace

ByteRange ByteRange::Parse(const std::string& header, std::uint64_t size) {
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0) return Whole(size);
    std::string spec = header.substr(prefix.size());
    if (spec.find(',') != std::string::npos) return Whole(size);
    while (!spec.empty() && spec.back() == ' ') spec.pop_back();
    const std::size_t dash = spec.find('-');
    if (dash == std::string::npos) return Whole(size);
    const auto first = Number(spec.substr(0, dash));
    const auto last = Number(spec.substr(dash + 1));
    if (!first) {
        // "-N": the last N bytes.
        if (!last || dash != 0) return Whole(size);
        if (*last == 0 || size == 0) return {Kind::UNSATISFIABLE, 0, 0};
        const std::uint64_t length = std::min(*last, size);
        return {Kind::PART, size - length, length};
    }
    if (dash + 1 < spec.size() && !last) return Whole(size);
    if (last && *last < *first) return Whole(size);
    if (*first >= size) return {Kind::UNSATISFIABLE, 0, 0};
    const std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
    return {Kind::PART, *first, end - *first + 1};
}

std::string ByteRange::ContentRange(std::uint64_t size) const {
    if (kind == Kind::UNSATISFIABLE) return "bytes */" + std::to_string(size);
    return "bytes " + std::to_string(offset) + "-" + std::to_string(offset + length - 1) + "/" +
           std::to_string(size);
}

}  // namespace riffline::server
