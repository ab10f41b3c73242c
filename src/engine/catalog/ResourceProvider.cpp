#include "engine/catalog/ResourceProvider.h"

#include <fstream>

#include "engine/catalog/Sha256.h"

namespace engine {

bool ResourceProvider::FetchToFile(const std::string& location, const std::filesystem::path& file,
                                   const std::string& expectedHash, std::string* error) {
    std::optional<std::string> bytes = Fetch(location, error);
    if (!bytes) return false;
    if (Sha256::HexOf(*bytes) != expectedHash) {
        if (error) *error = "the file at " + location + " does not match its hash; refused";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temporary = file;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            if (error) *error = "cannot write " + file.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
