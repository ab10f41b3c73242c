/*
 * Stores texts by language and looks them up, going from the current language to English to the
 * key itself. LoadFolder runs LoadLanguage for each file, which hands its parsed texts to
 * SetTexts, where a language is stored. GetText reads through FindText and remembers what it has
 * already logged. SetCurrentLanguage changes which texts GetText prefers and then runs the
 * listeners.
 */
#include "engine/text/LocalizationTable.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/app/Log.h"

namespace engine {

LocalizationTable& LocalizationTable::Shared() {
    static LocalizationTable table;
    return table;
}

bool LocalizationTable::LoadFolder(const std::filesystem::path& folder,
                                   std::span<const std::string> languages) {
    bool all = true;
    // The load stands to the left of `&& all`, so one failed language does not short-circuit the
    // loading of those after it.
    for (const std::string& language : languages)
        all = LoadLanguage(language, folder / (language + ".json")) && all;
    return all;
}

bool LocalizationTable::LoadLanguage(const std::string& language, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Texts: cannot open " + file.string() + " for language " + language);
        return false;
    }
    nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        Log::Error("Texts: " + file.string() + " is not a JSON object of texts");
        return false;
    }
    // Texts are collected apart and stored only at the end, so the failures above leave the texts
    // held earlier for this language untouched.
    Texts texts;
    texts.reserve(json.size());
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().is_string()) {
            Log::Warning("Texts: " + language + " key " + it.key() + " is not a text; skipped");
            continue;
        }
        texts.emplace(it.key(), it.value().get<std::string>());
    }
    SetTexts(language, std::move(texts));
    return true;
}

// Only this language's missing-text records are dropped; warnedUnknown_ stays, so a key reported
// as having no text at all is not reported again until Clear.
void LocalizationTable::SetTexts(const std::string& language, Texts texts) {
    languages_[language] = std::move(texts);
    // A reloaded language may now hold what was missing: warn again if it still does not.
    std::erase_if(warnedMissing_, [&](const auto& entry) { return entry.first == language; });
}

void LocalizationTable::Clear() {
    languages_.clear();
    warnedMissing_.clear();
    warnedUnknown_.clear();
    unknownKeys_.clear();
}

bool LocalizationTable::HasLanguage(std::string_view language) const {
    return languages_.find(std::string(language)) != languages_.end();
}

const LocalizationTable::Texts& LocalizationTable::TextsOf(std::string_view language) const {
    // One lasting empty table, so that a reference can be returned for a language that is not
    // held.
    static const Texts none;
    auto it = languages_.find(std::string(language));
    return it == languages_.end() ? none : it->second;
}

const std::string* LocalizationTable::FindText(std::string_view language, std::string_view key) const {
    auto lang = languages_.find(std::string(language));
    if (lang == languages_.end()) return nullptr;
    auto text = lang->second.find(std::string(key));
    return text == lang->second.end() ? nullptr : &text->second;
}

const std::string& LocalizationTable::GetText(std::string_view key) {
    if (const std::string* text = FindText(currentLanguage_, key)) return *text;
    if (const std::string* english = FindText(FALLBACK_LANGUAGE, key)) {
        // The insertion reports whether the pair is new. With "de" current and PLAY present only
        // in English, the first call adds ("de", "PLAY") and warns; later calls find the pair and
        // stay silent.
        if (warnedMissing_.emplace(currentLanguage_, std::string(key)).second)
            Log::Warning("Texts: no " + currentLanguage_ + " text for " + std::string(key) +
                         "; showing English");
        return *english;
    }
    std::string owned(key);
    if (warnedUnknown_.insert(owned).second) Log::Error("Texts: no text at all for " + owned);
    // The caller gets a reference, so the key is copied into a map that outlives the call. A
    // repeated key finds its existing entry, and later insertions do not move it.
    return unknownKeys_.try_emplace(owned, owned).first->second;
}

void LocalizationTable::SetCurrentLanguage(std::string language) {
    if (language == currentLanguage_) return;
    // Set before any listener runs, so a listener that calls GetText already reads the new
    // language.
    currentLanguage_ = std::move(language);
    // A listener may add or remove listeners: run over a snapshot of the ids, skipping removed ones.
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    // The map is sorted by id and ids only grow, so this is the order in which listeners were
    // added. One added during the run is not in the snapshot and waits for the next change.
    for (const auto& [id, listener] : listeners_) ids.push_back(id);
    for (ListenerId id : ids) {
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        auto listener = it->second;  // a copy: the listener may remove itself while running
        listener();
    }
}

LocalizationTable::ListenerId LocalizationTable::AddLanguageListener(std::function<void()> listener) {
    // Ids are not reused, so an id in a running snapshot cannot come to mean a different, newer
    // listener.
    ListenerId id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

// An id that is unknown or already removed is ignored.
void LocalizationTable::RemoveLanguageListener(ListenerId id) {
    listeners_.erase(id);
}

}  // namespace engine
