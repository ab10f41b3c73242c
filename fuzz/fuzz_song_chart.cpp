// A guitar song's notes.chart, read and turned into Riffline notes as the song importer does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ChartFileReader.h"
#include "SongImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto song = content::ReadChartFile(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!song) return 0;
    for (const auto& [name, part] : song->chart.parts) {
        (void)content::DifficultyFromDensity(content::NotesOfPart(song->chart, part));
        (void)content::SpecialSectionsOfPart(song->chart, part);
    }
    return 0;
}
