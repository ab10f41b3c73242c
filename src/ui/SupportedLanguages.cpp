/*
 * Maps languages to their names, codes, locales and dropdown places through two constant tables.
 * Lookups by language go through InfoOf, so an unknown value is answered with the English row
 * instead of an error. The dropdown has an order of its own, and its two functions are inverses
 * for the listed languages.
 */
#include "ui/SupportedLanguages.h"

namespace {

struct LanguageInfo {
    SupportedLanguages language;
    std::string_view name;
    std::string_view code;
    std::string_view locale;
};

// Rows stand in ascending enum number, which AllSupportedLanguages passes on as its order. English
// must stay first, as InfoOf falls back to row 0. With fewer rows than the stated size, the rest
// would be filled with zero values and empty texts.
constexpr std::array<LanguageInfo, 7> LANGUAGES = {{
    {SupportedLanguages::English, "English", "en", "en_US"},
    {SupportedLanguages::French, "French", "fr", "fr_FR"},
    {SupportedLanguages::German, "German", "de", "de_DE"},
    {SupportedLanguages::Japanese, "Japanese", "ja", "ja_JP"},
    {SupportedLanguages::Portuguese, "Portuguese", "pt", "pt_BR"},
    {SupportedLanguages::Russian, "Russian", "ru", "ru_RU"},
    {SupportedLanguages::Spanish, "Spanish", "es", "es_ES"},
}};

// The order of the settings' language dropdown.
constexpr std::array<SupportedLanguages, 7> DROPDOWN = {
    SupportedLanguages::English, SupportedLanguages::German,     SupportedLanguages::Japanese,
    SupportedLanguages::Spanish, SupportedLanguages::Portuguese, SupportedLanguages::Russian,
    SupportedLanguages::French,
};

const LanguageInfo& InfoOf(SupportedLanguages language) {
    for (const LanguageInfo& info : LANGUAGES)
        if (info.language == language) return info;
    return LANGUAGES[0];
}

}  // namespace

const std::array<SupportedLanguages, 7>& AllSupportedLanguages() {
    // Built from the table on the first call, so the two cannot drift apart.
    static const std::array<SupportedLanguages, 7> all = [] {
        std::array<SupportedLanguages, 7> languages{};
        for (size_t i = 0; i < LANGUAGES.size(); ++i) languages[i] = LANGUAGES[i].language;
        return languages;
    }();
    return all;
}

std::string_view ToName(SupportedLanguages language) {
    return InfoOf(language).name;
}
std::string_view LanguageCode(SupportedLanguages language) {
    return InfoOf(language).code;
}
std::string_view LanguageLocale(SupportedLanguages language) {
    return InfoOf(language).locale;
}

// The match is exact: "de" gives German, while "DE" and "de_DE" give nothing.
std::optional<SupportedLanguages> LanguageFromCode(std::string_view code) {
    for (const LanguageInfo& info : LANGUAGES)
        if (info.code == code) return info.language;
    return std::nullopt;
}

SupportedLanguages LanguageFromDropdownIndex(int32_t index) {
    // The range is checked while the index is still signed, so -1 is caught before the cast to
    // size_t.
    if (index < 0 || index >= static_cast<int32_t>(DROPDOWN.size())) return SupportedLanguages::English;
    return DROPDOWN[static_cast<size_t>(index)];
}

int32_t DropdownIndexOf(SupportedLanguages language) {
    for (size_t i = 0; i < DROPDOWN.size(); ++i)
        if (DROPDOWN[i] == language) return static_cast<int32_t>(i);
    return 0;
}
