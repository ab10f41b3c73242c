#include "server/data/TitleStore.h"

#include <nlohmann/json.hpp>

#include "server/core/Clock.h"
#include "server/core/Crypto.h"

namespace riffline::server::title {

std::map<std::string, std::string> GetData(storage::Session& s, const std::optional<std::vector<std::string>>& keys) {
    std::map<std::string, std::string> out;
    if (!keys) {
        for (const auto& row : s.Query("SELECT key, value FROM title_data ORDER BY key")) out[row.Text(0)] = row.Text(1);
        return out;
    }
    for (const std::string& key : *keys) {
        if (auto value = GetDataValue(s, key)) out[key] = *value;
    }
    return out;
}

std::optional<std::string> GetDataValue(storage::Session& s, const std::string& key) {
    auto rows = s.Query("SELECT value FROM title_data WHERE key = $1", {key});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

void SetData(storage::Session& s, const std::string& key, const std::string& value) {
    s.Execute(
        "INSERT INTO title_data (key, value, updated_at) VALUES ($1, $2, $3)"
        " ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
        {key, value, NowMs()});
}

void RemoveData(storage::Session& s, const std::string& key) {
    s.Execute("DELETE FROM title_data WHERE key = $1", {key});
}

std::optional<std::string> GetSetting(storage::Session& s, const std::string& key) {
    auto rows = s.Query("SELECT value FROM title_settings WHERE key = $1", {key});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

void SetSetting(storage::Session& s, const std::string& key, const std::string& value) {
    s.Execute(
        "INSERT INTO title_settings (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        {key, value});
}

std::vector<std::string> BannedWords(storage::Session& s) {
    std::vector<std::string> words;
    auto text = GetSetting(s, "BANNED_WORDS");
    if (!text) return words;
    auto list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) return words;
    for (const auto& w : list) {
        if (w.is_string() && !w.get<std::string>().empty()) words.push_back(w.get<std::string>());
    }
    return words;
}

std::vector<NewsItem> LatestNews(storage::Session& s, int count) {
    std::vector<NewsItem> items;
    for (const auto& row : s.Query("SELECT id, published_at, title, body FROM title_news"
                                   " ORDER BY published_at DESC, id LIMIT $1",
                                   {std::int64_t{count}})) {
        items.push_back({row.Text(0), row.Int(1), row.Text(2), row.Text(3)});
    }
    return items;
}

std::string PutNews(storage::Session& s, NewsItem item) {
    if (item.id.empty()) item.id = RandomHex(8);
    s.Execute(
        "INSERT INTO title_news (id, published_at, title, body) VALUES ($1, $2, $3, $4)"
        " ON CONFLICT (id) DO UPDATE SET published_at = excluded.published_at, title = excluded.title,"
        " body = excluded.body",
        {item.id, item.publishedAtMs, item.title, item.body});
    return item.id;
}

}  // namespace riffline::server::title
