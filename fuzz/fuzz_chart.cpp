// A track's chart text, as the conductor parses it when a play starts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/Log.h"
#include "records/TrackData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    auto chart = Vellum::Music::Data::TrackData::CreateTrackFromText(
                     std::string(reinterpret_cast<const char*>(data), size))
                     .ValueOr(nullptr);
    if (chart) {
        for (const auto& note : chart->notes) (void)note.TileType();
    }
    return 0;
}
