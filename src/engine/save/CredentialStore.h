// The credential store: a few named secrets (the game keeps the Apple identity token here) in one
// owner-only file apart from the save store. Every change rewrites the whole file atomically, so a crash
// leaves the old contents or the new ones, never a mix. Main thread only; secret values are never logged.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
public:
    // Touches nothing yet. The file is created with mode 0600 and the folders it needs with 0700; a folder
    // that exists already keeps its mode (the user may have chosen it), the file is owner-only regardless.
    explicit CredentialStore(std::filesystem::path file);

    // Keeps text under name, replacing any earlier value; durable on return. False (with an error logged)
    // when the file could not be written, in which case the earlier contents are unchanged.
    bool Save(std::string_view name, std::string_view text);
    // The text kept under name, or defaultValue when there is none or the file cannot be read.
    std::string Load(std::string_view name, std::string_view defaultValue) const;
    bool Has(std::string_view name) const;
    // Removes one secret; the file goes when it was the last. True when nothing of it is left on disk.
    bool Delete(std::string_view name);
    // Removes the file with every secret in it.
    bool DeleteAll();

    const std::filesystem::path& Path() const { return file; }

private:
    using Secrets = std::map<std::string, std::string, std::less<>>;

    // Every secret in the file (none when it does not exist or is damaged); nullopt when it exists but
    // cannot be read, so that a save does not overwrite what it could not see.
    std::optional<Secrets> ReadAll() const;
    bool WriteAll(const Secrets& secrets);
    bool CreateFolders(const std::filesystem::path& folder);
    std::filesystem::path TemporaryPath() const;

    std::filesystem::path file;
};

}  // namespace engine
