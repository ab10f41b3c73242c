// A guitar song's notes.mid, read and turned into Riffline notes as the song importer does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MidiSongReader.h"
#include "SongImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto chart = content::ReadMidiSong(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!chart) return 0;
    for (const auto& [name, part] : chart->parts) (void)content::NotesOfPart(*chart, part);
    return 0;
}
