// The part of a file a Range header asks for. One range is served; several (which could repeat the
// same bytes many times over) and malformed headers are answered with the whole file, as HTTP allows.
#pragma once

#include <cstdint>
#include <string>

namespace riffline::server {

struct ByteRange {
    enum class Kind { WHOLE, PART, UNSATISFIABLE };
    Kind kind = Kind::WHOLE;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    // `header`: the Range header's value (may be empty); `size`: the file's length.
    static ByteRange Parse(const std::string& header, std::uint64_t size);
    // "bytes first-last/size" for a part, "bytes */size" for an unsatisfiable range.
    std::string ContentRange(std::uint64_t size) const;
};

}  // namespace riffline::server
