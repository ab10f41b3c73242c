#include "gameplay/replay/ReplayLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/catalog/Sha256.h"

namespace Vellum::Music {

namespace {

constexpr size_t MAX_PLAIN_IDENTIFIER = 64;
constexpr const char* BEST_NAME = "best";
constexpr const char* RECENT_PREFIX = "recent-";
constexpr uintmax_t MAX_FILE_BYTES = 64u << 20;

bool IsPlainWord(const std::string& id) {
    if (id.empty() || id.size() > MAX_PLAIN_IDENTIFIER) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Recent plays are named by when they were kept, so that their names sort oldest first.
std::string RecentName() {
    static std::atomic<uint32_t> serial{0};
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    char name[64];
    std::snprintf(name, sizeof name, "%s%020lld-%04u%s", RECENT_PREFIX, static_cast<long long>(micros),
                  static_cast<unsigned>(serial++ % 10000), ReplayLibrary::EXTENSION);
    return name;
}

}  // namespace

ReplayLibrary ReplayLibrary::InDataFolder() {
    return ReplayLibrary(engine::Application::dataPath() / "replays");
}

std::filesystem::path ReplayLibrary::FolderOf(const std::string& trackIdentifier) const {
    if (IsPlainWord(trackIdentifier)) return root_ / trackIdentifier;
    return root_ / ("track-" + engine::Sha256::HexOf(trackIdentifier).substr(0, 32));
}

engine::Result<Replay> ReplayLibrary::Load(const std::filesystem::path& file) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        return engine::Error{engine::ErrorCode::Unreadable,
                             "cannot read the replay " + file.filename().string() + ": " + ec.message()};
    }
    if (size > MAX_FILE_BYTES) {
        return engine::Error{engine::ErrorCode::Unreadable,
                             "the replay " + file.filename().string() + " is too large to be one"};
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        return engine::Error{engine::ErrorCode::Unreadable,
                             "cannot read the replay " + file.filename().string()};
    }
    return Replay::Parse(bytes.str());
}

engine::Result<void> ReplayLibrary::Write(const std::filesystem::path& file, const Replay& replay) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string bytes = replay.Serialize();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return engine::Error{engine::ErrorCode::Failed,
                                 "cannot write the replay " + file.filename().string()};
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        const std::string why = ec.message();
        std::filesystem::remove(temporary, ec);
        return engine::Error{engine::ErrorCode::Failed,
                             "cannot keep the replay " + file.filename().string() + ": " + why};
    }
    return {};
}

engine::Result<void> ReplayLibrary::Keep(const Replay& replay) {
    const std::filesystem::path folder = FolderOf(replay.trackIdentifier);
    if (auto written = Write(folder / RecentName(), replay); !written) return written;
    std::vector<std::filesystem::path> recent = Recent(replay.trackIdentifier);
    std::error_code ec;
    for (size_t i = RECENT_KEPT; i < recent.size(); ++i) std::filesystem::remove(recent[i], ec);
    const std::optional<Replay> best = Best(replay.trackIdentifier);
    // A best of an earlier version of the chart gives way to any play of this one.
    if (best && best->chartHash == replay.chartHash && best->score >= replay.score) return {};
    return Write(folder / (std::string(BEST_NAME) + EXTENSION), replay);
}

std::optional<Replay> ReplayLibrary::Best(const std::string& trackIdentifier) const {
    const std::filesystem::path file = FolderOf(trackIdentifier) / (std::string(BEST_NAME) + EXTENSION);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto loaded = Load(file);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
}

std::vector<std::filesystem::path> ReplayLibrary::Recent(const std::string& trackIdentifier) const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(trackIdentifier), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.rfind(RECENT_PREFIX, 0) == 0 &&
            entry.path().extension() == EXTENSION)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() > b.filename(); });
    return files;
}

}  // namespace Vellum::Music
