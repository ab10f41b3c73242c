// A record read back from the save file, through the same JSON conversion the save store uses.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/UnlockTrackRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto record = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size))
                                .get<UnlockTrackRecord>();
        (void)nlohmann::json(record).dump();
    } catch (const nlohmann::json::exception&) {
        // The store answers the default for a record it cannot read.
    }
    return 0;
}
