/*
 * Holds a descriptor on the folder just long enough to fsync it.
 */
#include "engine/save/SyncFolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace engine {

bool SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const std::filesystem::path target = folder.empty() ? std::filesystem::path(".") : folder;
    int descriptor = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace engine
