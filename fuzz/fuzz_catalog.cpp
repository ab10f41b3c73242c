// A content catalog file, read by the catalog as the game reads a downloaded or local one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/Log.h"
#include "engine/catalog/ContentCatalog.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        engine::Log::SetEchoToStderr(false);
        auto dir =
            std::filesystem::temp_directory_path() / ("riffline-fuzz-catalog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = Folder() / "catalog.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static engine::ContentCatalog catalog;
    std::string error;
    if (catalog.Initialize(file.string(), &error)) (void)catalog.AddressesWithLabels({"tracks", "worlds"});
    engine::Log::ClearCaptured();
    return 0;
}
