// Prices as a shopper of a given locale reads them, through ICU: "$0.99" in en_US, "0,99 €" in de_DE,
// "￥160" in ja_JP. Locales are ICU names; currencies ISO 4217 codes.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PriceFormat {
public:
    // `amount` in `currencyCode` with that currency's symbol and digits, in the locale's notation.
    static std::string Currency(double amount, std::string_view currencyCode, std::string_view locale);
    // The currency of the locale's country ("EUR" for de_DE); "USD" when it has none.
    static std::string CurrencyOfLocale(std::string_view locale);
    // The process's default locale (from the environment), e.g. "en_US".
    static std::string DefaultLocale();
};

}  // namespace engine
