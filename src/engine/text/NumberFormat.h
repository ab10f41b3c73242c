// Numbers as a reader of a given locale writes them: grouped thousands and the locale's decimal mark
// ("12,345.68" in en_US, "12.345,68" in de_DE, U+202F groups in fr_FR, U+00A0 in ru_RU). Locales are ICU
// names ("en_US", "ja_JP"); an unknown one formats as ICU's root locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class NumberFormat {
public:
    // `value` rounded half-even to exactly `decimals` digits after the mark, thousands grouped.
    static std::string Decimal(double value, int decimals, std::string_view locale);
    // A whole number with thousands grouped.
    static std::string Integer(int64_t value, std::string_view locale);
};

}  // namespace engine
