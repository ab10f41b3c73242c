// A result's text, as the device keeps it and as the backend answers it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Stats stats = Stats::FromJson(std::string(reinterpret_cast<const char*>(data), size));
    // What was read writes back and reads again as the same record.
    if (Stats::FromJson(stats.ToJson()) != stats) __builtin_trap();
    (void)Stats::GradeToText(stats.grade);
    return 0;
}
