/*
 * Keeps a small map of named secrets in one file and holds no copy in memory between calls. Each
 * operation that needs the secrets parses the file afresh through ReadAll; Save and Delete then
 * change one entry and hand the whole map to WriteAll. WriteAll fills a temporary file beside the
 * real one and renames it into place. An unreadable file comes back as nullopt and an absent one
 * as an empty map, and callers depend on that difference before they write.
 */
#include "engine/save/CredentialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "engine/app/Log.h"
#include "engine/save/SyncFolder.h"

namespace engine {
namespace {

// File layout: this header line, then per secret "<name bytes> <value bytes>\n<name><value>\n".
// Lengths rather than separators so that any bytes survive, and a truncated file is recognised.
constexpr std::string_view FILE_HEADER = "riffline-credentials 1\n";

// The folder mode adds the execute bit, without which the owner could not reach files inside the
// folder.
constexpr mode_t FILE_MODE = 0600;
constexpr mode_t FOLDER_MODE = 0700;

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Writes name "token" with value "abc" as "5 3\ntokenabc\n". The lengths count bytes, and the
// map's sorted order gives equal contents the same file.
std::string Serialise(const std::map<std::string, std::string, std::less<>>& secrets) {
    std::string out(FILE_HEADER);
    for (const auto& [name, value] : secrets) {
        out += std::to_string(name.size()) + " " + std::to_string(value.size()) + "\n";
        out += name;
        out += value;
        out += "\n";
    }
    return out;
}

// Reads one decimal length up to the terminator and moves text past both. An empty field, a sign,
// a stray character or a number too large for size_t gives false, and text then stays where it
// was.
bool ReadLength(std::string_view& text, char terminator, size_t& length) {
    size_t end = text.find(terminator);
    if (end == std::string_view::npos || end == 0) return false;
    auto [last, error] = std::from_chars(text.data(), text.data() + end, length);
    if (error != std::errc() || last != text.data() + end) return false;
    text.remove_prefix(end + 1);
    return true;
}

// nullopt when the contents are not a whole file of ours.
std::optional<std::map<std::string, std::string, std::less<>>> Parse(std::string_view text) {
    if (!text.starts_with(FILE_HEADER)) return std::nullopt;
    text.remove_prefix(FILE_HEADER.size());
    std::map<std::string, std::string, std::less<>> secrets;
    while (!text.empty()) {
        size_t nameBytes = 0;
        size_t valueBytes = 0;
        if (!ReadLength(text, ' ', nameBytes) || !ReadLength(text, '\n', valueBytes)) return std::nullopt;
        // The extra byte is the closing newline. After the lengths of "5 3\ntokenabc\n", 9 bytes
        // must remain (5 + 3 + 1) and the one at index 8 must be the newline.
        if (text.size() < nameBytes + valueBytes + 1 || text[nameBytes + valueBytes] != '\n')
            return std::nullopt;
        secrets.insert_or_assign(std::string(text.substr(0, nameBytes)),
                                 std::string(text.substr(nameBytes, valueBytes)));
        text.remove_prefix(nameBytes + valueBytes + 1);
    }
    return secrets;
}

// A single write may accept only part of the bytes, so the loop drops what was taken and goes on.
// On failure errno is left for the caller to report.
bool WriteWhole(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

CredentialStore::CredentialStore(std::filesystem::path credentialFile) : file(std::move(credentialFile)) {}

bool CredentialStore::Save(std::string_view name, std::string_view text) {
    std::optional<Secrets> secrets = ReadAll();
    if (!secrets) {
        Log::Error("Credential store: could not save " + Quoted(name) + " because " + file.string() +
                   " cannot be read");
        return false;
    }
    secrets->insert_or_assign(std::string(name), std::string(text));
    if (!WriteAll(*secrets)) {
        Log::Error("Credential store: could not save " + Quoted(name));
        return false;
    }
    return true;
}

// A secret saved as an empty string is returned as empty; the default stands in only when the name
// is not found or the file cannot be read.
std::string CredentialStore::Load(std::string_view name, std::string_view defaultValue) const {
    std::optional<Secrets> secrets = ReadAll();
    if (!secrets) return std::string(defaultValue);
    auto found = secrets->find(name);
    return found != secrets->end() ? found->second : std::string(defaultValue);
}

// A file that cannot be read answers false, just as an absent name does.
bool CredentialStore::Has(std::string_view name) const {
    std::optional<Secrets> secrets = ReadAll();
    return secrets && secrets->find(name) != secrets->end();
}

bool CredentialStore::Delete(std::string_view name) {
    std::optional<Secrets> secrets = ReadAll();
    if (!secrets) {
        Log::Error("Credential store: could not delete " + Quoted(name) + " because " + file.string() +
                   " cannot be read");
        return false;
    }
    auto found = secrets->find(name);
    if (found == secrets->end()) return true;
    secrets->erase(found);
    // Removing the last secret unlinks the file instead of writing one that holds only the header.
    if (secrets->empty()) return DeleteAll();
    if (!WriteAll(*secrets)) {
        Log::Error("Credential store: could not delete " + Quoted(name));
        return false;
    }
    return true;
}

bool CredentialStore::DeleteAll() {
    bool removed = true;
    bool changed = false;
    // The temporary path is included because an interrupted save may have left secrets there. A
    // path that does not exist counts as removed.
    for (const std::filesystem::path& path : {file, TemporaryPath()}) {
        if (::unlink(path.c_str()) == 0) {
            changed = true;
        } else if (errno != ENOENT) {
            Log::Error("Credential store: could not remove " + path.string() + ": " + ErrorText(errno));
            removed = false;
        }
    }
    // Without it a power loss could bring back a token the player signed out of.
    if (changed && !SyncFolder(file.parent_path()))
        Log::Warning("Credential store: could not sync the folder of " + file.string());
    return removed;
}

std::optional<CredentialStore::Secrets> CredentialStore::ReadAll() const {
    int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A missing file is an empty store, which is what lets the first Save succeed.
        if (errno == ENOENT) return Secrets{};
        Log::Error("Credential store: could not open " + file.string() + ": " + ErrorText(errno));
        return std::nullopt;
    }
    struct stat status {};
    // The mask 077 picks out the group and other bits: 0644 leaves 044 and is narrowed, while 0600
    // leaves 0 and is left alone.
    if (::fstat(descriptor, &status) == 0 && (status.st_mode & 077) != 0) {
        // Someone widened the mode; the secret must not stay readable by others.
        Log::Warning("Credential store: " + file.string() +
                     " was readable by others; made it owner-only again");
        ::fchmod(descriptor, FILE_MODE);
    }
    std::string contents;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Closing the descriptor may overwrite errno, so the read error is kept first.
            int error = errno;
            ::close(descriptor);
            Log::Error("Credential store: could not read " + file.string() + ": " + ErrorText(error));
            return std::nullopt;
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    std::optional<Secrets> secrets = Parse(contents);
    if (!secrets) {
        // Only a hand edit or a failing disk gets here (writes are atomic); the next save replaces it.
        Log::Error("Credential store: " + file.string() + " is damaged; its secrets are ignored");
        return Secrets{};
    }
    return secrets;
}

bool CredentialStore::WriteAll(const Secrets& secrets) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !CreateFolders(folder)) return false;
    const std::filesystem::path temporary = TemporaryPath();
    // A temporary file left by a crash would make O_EXCL fail; it holds nothing we need.
    ::unlink(temporary.c_str());
    int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, FILE_MODE);
    if (descriptor < 0) {
        Log::Error("Credential store: could not create " + temporary.string() + ": " + ErrorText(errno));
        return false;
    }
    // Shared exit for failures once the temporary file exists: it logs, closes and unlinks,
    // leaving the real file untouched. The error arrives as an argument because these calls can
    // change errno.
    auto fail = [&](const char* step, int error) {
        Log::Error("Credential store: could not " + std::string(step) + " " + temporary.string() + ": " +
                   ErrorText(error));
        if (descriptor >= 0) ::close(descriptor);
        ::unlink(temporary.c_str());
        return false;
    };
    // The umask can only narrow the mode; this makes it exactly owner read and write.
    if (::fchmod(descriptor, FILE_MODE) != 0) return fail("set the mode of", errno);
    if (!WriteWhole(descriptor, Serialise(secrets))) return fail("write", errno);
    // The data must reach the disk before the rename; otherwise a power loss could leave the real
    // name pointing at incomplete contents.
    if (::fsync(descriptor) != 0) return fail("sync", errno);
    int closed = ::close(descriptor);
    // The lambda sees this variable by reference, so -1 stops it from closing the descriptor a
    // second time.
    descriptor = -1;
    if (closed != 0) return fail("close", errno);
    if (::rename(temporary.c_str(), file.c_str()) != 0) return fail("rename", errno);
    // By now the new file is in place, so a failed folder sync only warns; returning false would
    // tell the caller that the old contents remain.
    if (!SyncFolder(folder)) Log::Warning("Credential store: could not sync the folder of " + file.string());
    return true;
}

// Works from the top down by recursion: the parent is ensured first, then this folder is made. The
// recursion ends at a folder that exists, at the root, or at a relative path with no parent part.
bool CredentialStore::CreateFolders(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return true;
        Log::Error("Credential store: " + folder.string() + " is not a folder");
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !CreateFolders(folder.parent_path()))
        return false;
    // EEXIST is accepted because another process may create the folder between the stat above and
    // this call.
    if (::mkdir(folder.c_str(), FOLDER_MODE) != 0 && errno != EEXIST) {
        Log::Error("Credential store: could not create " + folder.string() + ": " + ErrorText(errno));
        return false;
    }
    return true;
}

// Appending with += extends the file name itself, so "a/store" becomes "a/store.tmp". Staying in
// the same folder matters because rename cannot cross file systems.
std::filesystem::path CredentialStore::TemporaryPath() const {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    return temporary;
}

}  // namespace engine
