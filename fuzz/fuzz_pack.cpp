// A content pack's bytes: its index is checked before any entry is read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/catalog/PackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto pack = engine::PackFile::Parse(
        std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size), &error);
    if (pack && pack->entryCount() > 0) (void)pack->Entry("track.json");
    return 0;
}
