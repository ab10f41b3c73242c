#include "server/admin/TitleSeeder.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/admin/EconomySeeder.h"
#include "server/api/ServiceContext.h"
#include "server/cloud/Grading.h"
#include "server/core/Clock.h"
#include "server/data/TitleStore.h"

namespace riffline::server::admin {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::optional<json> ReadJson(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path);
    json parsed = json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw std::runtime_error(path.string() + ": not a JSON object");
    return parsed;
}

std::string MediaTypeOf(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt" || ext == ".hash") return "text/plain";
    if (ext == ".png") return "image/png";
    if (ext == ".ogg") return "audio/ogg";
    return "application/octet-stream";
}

}  // namespace

bool HasTitleDefinition(storage::Database& db, const std::string& directory) {
    bool found = false;
    const bool definesCatalog = fs::exists(fs::path(directory) / "catalog.json");
    db.Read([&](storage::Session& s) {
        found = !s.Query("SELECT key FROM title_data LIMIT 1").empty() &&
                (!definesCatalog || !s.Query("SELECT item_id FROM catalog_items LIMIT 1").empty());
    });
    return found;
}

SeedReport SeedTitle(ServiceContext& context, const std::string& directory) {
    const fs::path dir(directory);
    if (!fs::is_directory(dir)) throw std::runtime_error("no title definition folder " + directory);
    SeedReport report;
    std::map<std::string, std::string> data;
    if (auto titleData = ReadJson(dir / "title-data.json")) {
        for (auto it = titleData->begin(); it != titleData->end(); ++it) {
            data[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
        }
        report.titleDataEntries = static_cast<int>(titleData->size());
    }
    if (auto tracks = ReadJson(dir / "tracks.json")) {
        const json& list = (*tracks)["tracks"];
        if (!list.is_array()) throw std::runtime_error("tracks.json: \"tracks\" must be a list");
        for (const json& track : list) {
            if (!track.is_object() || !track.value("id", json()).is_string() ||
                !track.value("noteCount", json()).is_number_integer()) {
                throw std::runtime_error(
                    "tracks.json: every track needs a text \"id\" and an integer \"noteCount\"");
            }
            grading::ChartSummary chart{
                track["noteCount"].get<std::int64_t>(), track.value("totalHoldSeconds", 0.0),
                track.value("holdCount", std::int64_t{0}), track.value("lengthSeconds", 0.0),
                track.value("specialWindowNotes", std::int64_t{0})};
            json entry = grading::TrackEntry(chart);
            for (const char* key : {"gradeC", "gradeB", "gradeA", "gradeS", "gradeSS", "maxScore",
                                    "scoreCeiling", "holdAllowance"}) {
                if (track.contains(key) && track[key].is_number_integer()) entry[key] = track[key];
            }
            data["track_" + track["id"].get<std::string>()] = entry.dump();
            ++report.tracks;
        }
    }
    std::vector<title::NewsItem> news;
    if (auto newsFile = ReadJson(dir / "news.json")) {
        const json& list = (*newsFile)["news"];
        if (!list.is_array()) throw std::runtime_error("news.json: \"news\" must be a list");
        for (const json& item : list) {
            if (!item.is_object() || !item.value("id", json()).is_string() ||
                !item.value("title", json()).is_string() || !item.value("body", json()).is_string()) {
                throw std::runtime_error("news.json: every item needs text \"id\", \"title\" and \"body\"");
            }
            std::int64_t at = NowMs();
            if (item.contains("timestamp")) {
                auto parsed = item["timestamp"].is_string()
                                  ? ParseIsoTime(item["timestamp"].get<std::string>())
                                  : std::nullopt;
                if (!parsed)
                    throw std::runtime_error("news.json: bad timestamp of item " +
                                             item["id"].get<std::string>());
                at = *parsed;
            }
            news.push_back({item["id"], at, item["title"], item["body"]});
        }
    }
    std::optional<std::string> bannedWords;
    if (auto words = ReadJson(dir / "banned-words.json")) {
        const json& list = (*words)["words"];
        if (!list.is_array()) throw std::runtime_error("banned-words.json: \"words\" must be a list");
        for (const json& w : list) {
            if (!w.is_string()) throw std::runtime_error("banned-words.json: every word must be text");
        }
        bannedWords = list.dump();
        report.bannedWords = static_cast<int>(list.size());
    }
    const auto economyDefinition = ReadEconomyDefinition(dir, report.notes);
    if (economyDefinition) {
        report.currencies = static_cast<int>(economyDefinition->currencies.size());
        report.catalogItems = static_cast<int>(economyDefinition->items.size());
        report.stores = static_cast<int>(economyDefinition->stores.size());
    }
    context.db->Write([&](storage::Session& s) {
        if (economyDefinition) economy::ReplaceDefinition(s, *economyDefinition);
        for (const auto& [key, value] : data) title::SetData(s, key, value);
        for (const auto& item : news) title::PutNews(s, item);
        if (bannedWords) title::SetSetting(s, "BANNED_WORDS", *bannedWords);
    });
    report.newsItems = static_cast<int>(news.size());
    if (fs::is_directory(dir / "content")) {
        for (const auto& file : fs::recursive_directory_iterator(dir / "content")) {
            if (!file.is_regular_file()) continue;
            const std::string key = fs::relative(file.path(), dir / "content").generic_string();
            context.content->Upload(*context.db, key, file.path().string(), MediaTypeOf(file.path()));
            ++report.contentFiles;
        }
    }
    return report;
}

}  // namespace riffline::server::admin
