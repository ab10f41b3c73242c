// Title-wide data: the public title data map (GetTitleData), internal settings never shown to clients
// (the banned-words list), and title news.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/Database.h"

namespace riffline::server {

namespace title {

// Title data: all entries, or only those of `keys` that exist.
std::map<std::string, std::string> GetData(storage::Session& s, const std::optional<std::vector<std::string>>& keys);
std::optional<std::string> GetDataValue(storage::Session& s, const std::string& key);
void SetData(storage::Session& s, const std::string& key, const std::string& value);
void RemoveData(storage::Session& s, const std::string& key);

std::optional<std::string> GetSetting(storage::Session& s, const std::string& key);
void SetSetting(storage::Session& s, const std::string& key, const std::string& value);

// The banned words of display names (setting "BANNED_WORDS", a JSON list of strings).
std::vector<std::string> BannedWords(storage::Session& s);

struct NewsItem {
    std::string id;
    std::int64_t publishedAtMs;
    std::string title;
    std::string body;
};
// Newest first.
std::vector<NewsItem> LatestNews(storage::Session& s, int count);
// Adds (or replaces, when `id` exists) a news item; returns its id.
std::string PutNews(storage::Session& s, NewsItem item);

}  // namespace title

}  // namespace riffline::server
