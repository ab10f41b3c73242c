// The table of interface texts in every language: one JSON object per language (identifier name → UTF-8
// text), a current language that listeners follow, and English as the fallback. The game names its texts
// by identifier and never holds a text itself; this table knows nothing of the game's identifiers.
//
//   auto& table = engine::LocalizationTable::Shared();
//   table.LoadFolder("assets/i18n", {"en", "de"});   // reads en.json and de.json
//   table.SetCurrentLanguage("de");                  // listeners re-localize
//   std::string title = table.GetText("PLAY");
//
// Used from the main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

class LocalizationTable {
public:
    using Texts = std::unordered_map<std::string, std::string>;
    using ListenerId = uint64_t;

    // The language a missing text is taken from.
    static constexpr std::string_view FALLBACK_LANGUAGE = "en";

    // The table the game shares; tests may also build their own.
    static LocalizationTable& Shared();

    // Reads `<folder>/<language>.json` for each language (replacing what was held for it). False when any
    // file is missing or unreadable; that is logged, and the languages that did load stay usable.
    bool LoadFolder(const std::filesystem::path& folder, std::span<const std::string> languages);
    // Reads one language's file: a JSON object whose values are all strings. Other values are skipped
    // with a warning.
    bool LoadLanguage(const std::string& language, const std::filesystem::path& file);
    // Replaces one language's texts directly.
    void SetTexts(const std::string& language, Texts texts);
    // Forgets every language and the once-only warnings; the current language and listeners stay.
    void Clear();

    bool HasLanguage(std::string_view language) const;
    // The texts held for a language (empty when none).
    const Texts& TextsOf(std::string_view language) const;

    // The text of `key` in the current language; else the English text (a warning is logged once per
    // language and key); else the key itself (an error, logged once per key). The reference stays valid
    // until the texts are loaded, set or cleared again: copy it to keep it.
    const std::string& GetText(std::string_view key);
    // The text of `key` in `language`, without fallback; nullptr when it has none.
    const std::string* FindText(std::string_view language, std::string_view key) const;

    const std::string& CurrentLanguage() const { return currentLanguage_; }
    // Every text fetched afterwards is in `language`; when it changes, every listener runs once, in the
    // order they were added. A language with no texts loaded is allowed (every text falls back).
    void SetCurrentLanguage(std::string language);

    // `listener` runs after each change of the current language until removed.
    ListenerId AddLanguageListener(std::function<void()> listener);
    void RemoveLanguageListener(ListenerId id);

private:
    std::unordered_map<std::string, Texts> languages_;
    std::string currentLanguage_{FALLBACK_LANGUAGE};
    std::map<ListenerId, std::function<void()>> listeners_;
    ListenerId nextListenerId_ = 1;
    std::set<std::pair<std::string, std::string>> warnedMissing_;  // (language, key)
    std::set<std::string> warnedUnknown_;
    std::unordered_map<std::string, std::string> unknownKeys_;  // keeps answered keys alive
};

}  // namespace engine
