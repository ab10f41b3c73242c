/*
 * Keeps pending and owned purchases in two in-memory lists and mirrors both to one JSON file. Load
 * fills the lists from the file; AddPending and Finish change them and then call Save, which
 * writes the whole file anew from memory. Load therefore has to run before the first change, or
 * that change's save would replace the earlier file with only what is in memory.
 */
#include "engine/store/DevelopmentStoreLedger.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

namespace engine {

namespace {

using nlohmann::json;

json ToJson(const DevelopmentStoreLedger::Entry& e) {
    return {{"productId", e.productId},
            {"transactionId", e.transactionId},
            {"receipt", e.receipt},
            {"type", e.type == ProductType::NonConsumable ? "NonConsumable" : "Consumable"}};
}

// A missing field reads as an empty string, and an entry without a product id or transaction id is
// dropped, because neither Owns nor Finish could ever match it.
std::vector<DevelopmentStoreLedger::Entry> EntriesOf(const json& list) {
    std::vector<DevelopmentStoreLedger::Entry> out;
    if (!list.is_array()) return out;
    for (const json& item : list) {
        if (!item.is_object()) continue;
        DevelopmentStoreLedger::Entry e;
        e.productId = item.value("productId", std::string());
        e.transactionId = item.value("transactionId", std::string());
        e.receipt = item.value("receipt", std::string());
        // Any text but "NonConsumable", a missing type included, reads as a consumable.
        e.type = item.value("type", std::string()) == "NonConsumable" ? ProductType::NonConsumable
                                                                      : ProductType::Consumable;
        if (!e.productId.empty() && !e.transactionId.empty()) out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

DevelopmentStoreLedger::DevelopmentStoreLedger(std::filesystem::path file) : file_(std::move(file)) {}

void DevelopmentStoreLedger::Load() {
    pending_.clear();
    owned_.clear();
    std::ifstream in(file_);
    if (!in) return;
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // check below catches broken JSON and a wrong top level alike.
    const json data = json::parse(in, nullptr, false);
    if (!data.is_object()) {
        Log::Error("Development store: the ledger " + file_.string() + " cannot be read; starting empty");
        return;
    }
    pending_ = EntriesOf(data.value("pending", json::array()));
    owned_ = EntriesOf(data.value("owned", json::array()));
}

bool DevelopmentStoreLedger::Owns(const std::string& productId) const {
    return std::any_of(owned_.begin(), owned_.end(),
                       [&](const Entry& e) { return e.productId == productId; });
}

bool DevelopmentStoreLedger::HasPending(const std::string& productId) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const Entry& e) { return e.productId == productId; });
}

bool DevelopmentStoreLedger::AddPending(Entry entry) {
    pending_.push_back(std::move(entry));
    return Save();
}

bool DevelopmentStoreLedger::Finish(const std::string& transactionId) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Entry& e) { return e.transactionId == transactionId; });
    if (it == pending_.end()) return true;
    // The Owns check keeps a product from being listed twice when it is delivered again, as after
    // a restore. The entry is copied before the erase below, which invalidates `it`.
    if (it->type == ProductType::NonConsumable && !Owns(it->productId)) owned_.push_back(*it);
    pending_.erase(it);
    return Save();
}

bool DevelopmentStoreLedger::Save() const {
    json pending = json::array(), owned = json::array();
    for (const Entry& e : pending_) pending.push_back(ToJson(e));
    for (const Entry& e : owned_) owned.push_back(ToJson(e));
    const std::string text = json{{"pending", pending}, {"owned", owned}}.dump(2);
    std::error_code ec;
    // The error is not checked here: if the folder is still missing, the open below fails and
    // reports it.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // The temporary file sits beside the real one, so the rename stays within one file system and
    // swaps the contents in a single step.
    const std::filesystem::path temp = file_.string() + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        // A short write counts as a failure, and the data is flushed before the rename so that the
        // final name is not given to contents still unwritten.
        ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
    }
    if (ok) {
        std::filesystem::rename(temp, file_, ec);
        ok = !ec;
    }
    if (!ok) Log::Error("Development store: the ledger " + file_.string() + " could not be written");
    return ok;
}

}  // namespace engine
