#include "store/RefusedReceipts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/app/Log.h"

using nlohmann::json;

namespace {

json ToJson(const RefusedReceipts::Entry& e) {
    return json{
        {"transactionId", e.transactionId}, {"productId", e.productId},       {"receipt", e.receipt},
        {"errorCode", e.errorCode},         {"errorMessage", e.errorMessage}, {"refusedAt", e.refusedAt}};
}

RefusedReceipts::Entry FromJson(const json& j) {
    RefusedReceipts::Entry e;
    e.transactionId = j.value("transactionId", std::string());
    e.productId = j.value("productId", std::string());
    e.receipt = j.value("receipt", std::string());
    e.errorCode = j.value("errorCode", 0);
    e.errorMessage = j.value("errorMessage", std::string());
    e.refusedAt = j.value("refusedAt", int64_t{0});
    return e;
}

// Writes `text` to `file` through a temporary beside it, owner-only, synced before it replaces the file.
bool ReplaceOwnerOnly(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A temporary left by an earlier run keeps its mode through O_CREAT: owner-only regardless.
    bool ok = ::fchmod(fd, 0600) == 0;
    ok = ok && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) {
        std::filesystem::rename(temp, file, ec);
        ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
    return ok;
}

}  // namespace

RefusedReceipts::RefusedReceipts(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path RefusedReceipts::DefaultFile() {
    return engine::Application::dataPath() / "store" / "refused-receipts.json";
}

void RefusedReceipts::Load() {
    entries_.clear();
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const json j = json::parse(text.str(), nullptr, false);
    if (!j.is_object() || !j.value("refused", json()).is_array()) {
        // Kept aside, not overwritten by the next refusal: it may hold receipts someone has to look at.
        std::error_code ec;
        std::filesystem::rename(file_, file_.string() + ".unreadable", ec);
        engine::Log::Error("Store: the record of refused receipts " + file_.string() +
                           " cannot be read; kept as .unreadable");
        return;
    }
    for (const json& e : j["refused"])
        if (e.is_object()) entries_.push_back(FromJson(e));
}

bool RefusedReceipts::Contains(const std::string& transactionId) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.transactionId == transactionId; });
}

engine::Result<void> RefusedReceipts::Add(Entry entry) {
    if (Contains(entry.transactionId)) return {};
    entries_.push_back(std::move(entry));
    engine::Result<void> saved = Save();
    if (!saved) entries_.pop_back();  // what is not on disk is not kept
    return saved;
}

engine::Result<void> RefusedReceipts::Save() const {
    json refused = json::array();
    for (const Entry& e : entries_) refused.push_back(ToJson(e));
    if (!ReplaceOwnerOnly(file_, json{{"refused", refused}}.dump(2)))
        return engine::Error{engine::ErrorCode::Failed,
                             "the record of refused receipts " + file_.string() + " could not be written"};
    return {};
}
