#include "backend/EmbeddedContent.h"
#include "RifflineBuildPaths.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>
#include <random>
#include <sstream>

#include "backend/EmbeddedBackend.h"
#include "engine/app/Log.h"
#include "engine/catalog/LocalFileProvider.h"
#include "engine/catalog/PackCache.h"
#include "engine/catalog/Sha256.h"
#include "server/api/ServiceContext.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Stores `bytes` under `key` unless the storage holds exactly them; true when it uploaded.
bool StoreIfChanged(riffline::server::ServiceContext& service, const std::string& key, const std::string& bytes,
                    const std::string& hash, const std::string& contentType, const fs::path& sourceFile) {
    if (auto stored = service.content->Find(*service.db, key); stored && stored->sha256 == hash) return false;
    fs::path source = sourceFile;
    fs::path temporary;
    if (source.empty()) {
        std::random_device random;
        temporary = fs::temp_directory_path() / ("riffline-publish-" + std::to_string(random()) + std::to_string(random()));
        std::ofstream(temporary, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        source = temporary;
    }
    try {
        service.content->Upload(*service.db, key, source.string(), contentType);
    } catch (...) {
        std::error_code ignored;
        if (!temporary.empty()) fs::remove(temporary, ignored);
        throw;
    }
    std::error_code ignored;
    if (!temporary.empty()) fs::remove(temporary, ignored);
    return true;
}

}  // namespace

fs::path EmbeddedContent::DefaultContentFolder() {
#ifdef RIFFLINE_CONTENT_DIR
    return RIFFLINE_CONTENT_DIR;
#else
    return "content";
#endif
}

engine::Result<EmbeddedContent::Report> EmbeddedContent::Publish(EmbeddedBackend& backend,
                                                                 const fs::path& contentFolder) {
    using engine::ErrorCode;
    auto fail = [&](ErrorCode code, const std::string& reason) -> engine::Error {
        engine::Error error{code, "cannot publish the content in " + contentFolder.string() + ": " + reason};
        engine::Log::Error(error.message);
        return error;
    };
    riffline::server::ServiceContext* service = backend.Service();
    if (!service) return fail(ErrorCode::Unavailable, "the embedded title service is not running");
    auto text = ReadFile(contentFolder / "catalog.json");
    if (!text) return fail(ErrorCode::NotFound, "there is no catalog.json (build the content first)");
    json catalog = json::parse(*text, nullptr, false);
    if (catalog.is_discarded() || !catalog.is_object() || !catalog.contains("packs") || !catalog["packs"].is_array())
        return fail(ErrorCode::Unreadable, "catalog.json is not a content catalog");

    Report report;
    try {
        for (json& pack : catalog["packs"]) {
            if (!pack.is_object() || !pack.value("location", json()).is_string() || !pack.value("hash", json()).is_string())
                return fail(ErrorCode::Unreadable, "a pack of catalog.json is malformed");
            const std::string location = pack["location"];
            const std::string hash = pack["hash"];
            // Only packs inside the content folder are published; the key is their path there.
            if (!engine::LocalFileProvider::IsContainedPath(location) ||
                !riffline::server::ContentStore::IsValidKey(location) || !engine::PackCache::IsHash(hash))
                return fail(ErrorCode::InvalidArgument,
                            "pack location '" + location + "' cannot be published");
            const std::string key = location;
            if (auto stored = service->content->Find(*service->db, key); stored && stored->sha256 == hash) {
                ++report.unchanged;
            } else {
                auto bytes = ReadFile(contentFolder / location);
                if (!bytes) return fail(ErrorCode::NotFound, "the pack file " + location + " is missing");
                if (engine::Sha256::HexOf(*bytes) != hash)
                    return fail(
                        ErrorCode::Unreadable,
                        "the pack file " + location + " does not match the catalog (rebuild the content)");
                StoreIfChanged(*service, key, *bytes, hash, "application/octet-stream", contentFolder / location);
                ++report.uploaded;
            }
            pack["location"] = std::string("playfab://") + key;
        }
        const std::string published = catalog.dump(1);
        report.catalogHash = engine::Sha256::HexOf(published);
        const bool catalogStored = StoreIfChanged(*service, CATALOG_KEY, published, report.catalogHash, "application/json", {});
        const std::string hashText = report.catalogHash + "\n";
        StoreIfChanged(*service, HASH_KEY, hashText, engine::Sha256::HexOf(hashText), "text/plain", {});
        ++(catalogStored ? report.uploaded : report.unchanged);
    } catch (const std::exception& e) {
        return fail(ErrorCode::Failed, e.what());
    }
    report.catalogLocation = std::string("playfab://") + CATALOG_KEY;
    engine::Log::Info("Content published to the embedded title service: " + std::to_string(report.uploaded) +
                      " stored, " + std::to_string(report.unchanged) + " unchanged");
    return report;
}
