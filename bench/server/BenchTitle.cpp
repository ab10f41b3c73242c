#include "BenchTitle.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace riffline::bench {

namespace fs = std::filesystem;
using nlohmann::json;

std::string WriteBenchTitle(const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& file : fs::directory_iterator(RIFFLINE_TITLE_DIR)) {
        if (file.is_regular_file())
            fs::copy_file(file.path(), dir / file.path().filename(), fs::copy_options::overwrite_existing);
    }
    json catalog = json::parse(std::ifstream(dir / "catalog.json"));
    catalog["items"].push_back(
        {{"itemId", "bench_token"}, {"itemClass", "bench"}, {"virtualPrices", {{"GM", 1}}}});
    std::ofstream(dir / "catalog.json") << catalog.dump();
    json stores = json::parse(std::ifstream(dir / "stores.json"));
    stores["stores"].push_back(
        {{"storeId", "bench_store"}, {"items", json::array({{{"itemId", "bench_token"}}})}});
    std::ofstream(dir / "stores.json") << stores.dump();
    return dir.string();
}

}  // namespace riffline::bench
