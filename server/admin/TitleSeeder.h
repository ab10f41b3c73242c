// Loads a title definition folder (assets/title/ for the demo title) into the database:
//   title-data.json    {"KEY": value, ...}; strings are kept as they are, anything else as compact JSON
//   tracks.json        {"tracks": [{"id", "noteCount", "totalHoldSeconds", "holdCount"}, ...]}; each becomes
//                      title data "track_" + id with its grade thresholds, note count and maximum score
//                      (derived with grading::TrackEntry; explicitly given numbers are kept)
//   news.json          {"news": [{"id", "title", "body", "timestamp"}, ...]}
//   banned-words.json  {"words": ["...", ...]}: words refused in display names
//   content/           optional: every file is uploaded under its path relative to content/
// Seeding again replaces what the folder defines and leaves everything else alone.
#pragma once

#include <string>

#include "server/storage/Database.h"

namespace riffline::server {
struct ServiceContext;
}

namespace riffline::server::admin {

struct SeedReport {
    int titleDataEntries = 0;
    int tracks = 0;
    int newsItems = 0;
    int bannedWords = 0;
    int contentFiles = 0;
};

// Throws std::runtime_error naming the file and the problem; nothing is changed then.
SeedReport SeedTitle(ServiceContext& context, const std::string& directory);
bool HasTitleDefinition(storage::Database& db);

}  // namespace riffline::server::admin
