// Makes a folder's entries durable: after a file in it was created, renamed or removed, fsync on the
// folder is what keeps that change across a power loss. Used by the save and credential stores.
#pragma once

#include <filesystem>

namespace engine {

// False when the folder cannot be opened or synced (the caller logs it in its own words).
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace engine
