// Helpers shared by the save store's tests: a temporary folder removed with its contents, and a
// record type shaped like the game's per-track record.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::savetest {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "riffline-save-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return folder; }
    std::filesystem::path operator/(const std::string& name) const { return folder / name; }

private:
    std::filesystem::path folder;
};

struct TrackRecord {
    int32_t salePrice = 0;
    int32_t listPrice = 0;
    bool isUnlocked = false;
    bool operator==(const TrackRecord&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TrackRecord, salePrice, listPrice, isUnlocked)

}  // namespace engine::savetest
