// The seven languages of the interface texts. Each member's number is the engine's system-language code
// for it; the settings' language dropdown stores its own index (LanguageFromDropdownIndex). Each language
// has a file code (the name of its text file under assets/i18n) and an ICU locale for numbers and dates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class SupportedLanguages : int32_t {
    English = 10,
    French = 14,
    German = 15,
    Japanese = 22,
    Portuguese = 28,
    Russian = 30,
    Spanish = 34,
};

// Every language, in number order.
const std::array<SupportedLanguages, 7>& AllSupportedLanguages();

// The member's name ("German"), as logged by the settings; "English" for a value that is no member.
std::string_view ToName(SupportedLanguages language);
// The code of the language's text file ("de" for assets/i18n/de.json).
std::string_view LanguageCode(SupportedLanguages language);
// The ICU locale of numbers, dates and title order ("de_DE"; Portuguese is Brazilian, "pt_BR").
std::string_view LanguageLocale(SupportedLanguages language);
// The language whose file code is `code`, if any.
std::optional<SupportedLanguages> LanguageFromCode(std::string_view code);

// The language of the settings' language dropdown entry `index`: 0 English, 1 German, 2 Japanese,
// 3 Spanish, 4 Portuguese, 5 Russian, 6 French; English for any other index.
SupportedLanguages LanguageFromDropdownIndex(int32_t index);
// The dropdown entry of `language`; 0 (English) for a value that is no member.
int32_t DropdownIndexOf(SupportedLanguages language);
