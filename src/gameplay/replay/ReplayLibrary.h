// The replays kept on this device, in the data folder's "replays/": per track the best play (by score)
// and the last few plays. Files are written whole to a temporary name and then renamed, so a replay
// is never read half written.
//   ReplayLibrary library = ReplayLibrary::InDataFolder();
//   library.Keep(replay);                          // a finished play
//   std::optional<Replay> best = library.Best("through_the_mist");
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/replay/Replay.h"

namespace Vellum::Music {

class ReplayLibrary {
public:
    static constexpr size_t RECENT_KEPT = 5;
    static constexpr const char* EXTENSION = ".rfr";

    explicit ReplayLibrary(std::filesystem::path root) : root_(std::move(root)) {}
    // "replays" in the application's data folder.
    static ReplayLibrary InDataFolder();

    // Keeps a finished play among the track's recent plays (the oldest beyond RECENT_KEPT go) and as
    // its best when it scores more than the best kept. False, with a reason, when it cannot be written.
    engine::Result<void> Keep(const Replay& replay);
    std::optional<Replay> Best(const std::string& trackIdentifier) const;
    // The track's recent plays, newest first.
    std::vector<std::filesystem::path> Recent(const std::string& trackIdentifier) const;

    // The folder of one track. Identifiers are names from content anyone can write: one that is not a
    // plain word (letters, digits, '_', '-') is kept under its hash, so it can never name another path.
    std::filesystem::path FolderOf(const std::string& trackIdentifier) const;

    static engine::Result<Replay> Load(const std::filesystem::path& file);
    static engine::Result<void> Write(const std::filesystem::path& file, const Replay& replay);

private:
    std::filesystem::path root_;
};

}  // namespace Vellum::Music
