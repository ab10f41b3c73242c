// A guitar song's song.ini.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SongImporter.h"
#include "SongIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto ini = content::SongIni::Parse(std::string(reinterpret_cast<const char*>(data), size));
    (void)ini.Number("delay", 0);
    (void)content::WorldOfGenre(ini.Text("genre").value_or(""));
    return 0;
}
