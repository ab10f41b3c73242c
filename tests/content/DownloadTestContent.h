// Small content made in the test: two packs written with PackWriter into a content folder laid out as
// the content tool writes it (catalog.json, catalog.hash, packs/<name>-<hash16>.pack).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/catalog/PackFile.h"
#include "engine/catalog/Sha256.h"

namespace downloadtest {

struct TestPack {
    std::string name;
    std::string location;  // relative to the content folder; also its storage key
    std::string hash;
    std::string bytes;
};

struct TestContent {
    std::filesystem::path folder;
    std::vector<TestPack> packs;
    int64_t totalBytes = 0;
};

inline std::string Filler(size_t size, int seed) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed) * 13 + i / 91) % 26);
    return text;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// `packLocation(pack)` gives each pack's location in the written catalog (default: its file path).
template <class LocationOf>
inline TestContent MakeContent(const std::filesystem::path& folder, LocationOf packLocation,
                               const std::vector<size_t>& entrySizes = {300000, 200000}) {
    TestContent content;
    content.folder = folder;
    nlohmann::ordered_json catalog = {{"format", 1}, {"packs", nlohmann::json::array()}, {"assets", nlohmann::json::array()}};
    for (size_t i = 0; i < entrySizes.size(); ++i) {
        engine::PackWriter writer;
        const std::string entry = "text_" + std::to_string(i) + ".txt";
        writer.Add(entry, Filler(entrySizes[i], static_cast<int>(i)));
        TestPack pack;
        pack.name = "pack_" + std::to_string(i);
        pack.bytes = writer.Finish();
        pack.hash = engine::Sha256::HexOf(pack.bytes);
        pack.location = "packs/" + pack.name + "-" + pack.hash.substr(0, 16) + ".pack";
        WriteFile(folder / pack.location, pack.bytes);
        catalog["packs"].push_back({{"name", pack.name}, {"location", packLocation(pack)},
                                    {"size", static_cast<int64_t>(pack.bytes.size())}, {"hash", pack.hash}});
        catalog["assets"].push_back({{"address", "text_" + std::to_string(i)}, {"type", "text"},
                                     {"labels", {"content"}}, {"pack", pack.name}, {"entry", entry},
                                     {"dependencies", nlohmann::json::array()}});
        content.totalBytes += static_cast<int64_t>(pack.bytes.size());
        content.packs.push_back(pack);
    }
    const std::string text = catalog.dump(1);
    WriteFile(folder / "catalog.json", text);
    WriteFile(folder / "catalog.hash", engine::Sha256::HexOf(text) + "\n");
    return content;
}

inline TestContent MakeContent(const std::filesystem::path& folder) {
    return MakeContent(folder, [](const TestPack& p) { return p.location; });
}

// Every file under `folder` whose name ends in `suffix`.
inline std::vector<std::filesystem::path> FilesEndingIn(const std::filesystem::path& folder, const std::string& suffix) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(it->path());
    }
    return found;
}

}  // namespace downloadtest
