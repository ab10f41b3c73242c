// An osu! beatmap (.osu text), read and turned into Riffline notes as the osu!mania importer does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OsuImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto map = content::ReadOsuBeatmap(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (map && map->keyCount == 5) (void)content::NotesOfBeatmap(*map);
    return 0;
}
