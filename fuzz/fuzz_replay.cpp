// A replay file, as the game reads it from the data folder or from the command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gameplay/replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto replay = Vellum::Music::Replay::Parse(bytes);
    if (!replay) {
        // A refusal always says why.
        if (replay.error().message.empty()) __builtin_trap();
        return 0;
    }
    // What was read writes back and reads again as the same replay.
    auto again = Vellum::Music::Replay::Parse(replay->Serialize());
    if (!again || !(*again == *replay)) __builtin_trap();
    return 0;
}
