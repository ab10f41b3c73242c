// Loads a title definition folder (assets/title/ for the demo title) into the database:
//   title-data.json    {"KEY": value, ...}; strings are kept as they are, anything else as compact JSON
//   tracks.json        {"tracks": [{"id", "noteCount", "totalHoldSeconds", "holdCount", "lengthSeconds"?,
//                      "specialWindowNotes"?}, ...]}; each becomes
//                      title data "track_" + id with its grade thresholds, note count and maximum score
//                      (derived with grading::TrackEntry; explicitly given numbers are kept)
//   news.json          {"news": [{"id", "title", "body", "timestamp"}, ...]}
//   banned-words.json  {"words": ["...", ...]}: words refused in display names
//   content/           optional: every file is uploaded under its path relative to content/
//   currencies.json, catalog.json, worlds.json, paid-tracks.json, stores.json: the economy
//                      (admin/EconomySeeder.h); replaced as a whole when catalog.json is present
// Seeding again replaces what the folder defines and leaves everything else alone.
#pragma once

#include <string>
#include <vector>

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
    int currencies = 0;
    int catalogItems = 0;
    int stores = 0;
    std::vector<std::string> notes;  // remarks for the operator
};

// Throws std::runtime_error naming the file and the problem; nothing is changed then.
SeedReport SeedTitle(ServiceContext& context, const std::string& directory);
// True when the database holds title data and, if the folder defines an economy, a catalog too (so a
// database from before the economy existed is seeded on start).
bool HasTitleDefinition(storage::Database& db, const std::string& directory);

}  // namespace riffline::server::admin
