/*
 * Compares two texts with an ICU collator built once in the constructor, and falls back to plain
 * byte order when building it or a comparison fails, so a caller gets an answer either way.
 */
#include "engine/text/TitleCollator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <string>

#include "engine/app/Log.h"

namespace engine {

struct TitleCollator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

TitleCollator::TitleCollator(std::string_view locale) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU needs a terminated C string, which a string_view does not promise; the temporary copy
    // lives until the call ends.
    impl_->collator.reset(icu::Collator::createInstance(icu::Locale(std::string(locale).c_str()), status));
    if (U_FAILURE(status) || !impl_->collator) {
        Log::Warning("Texts: no collator for " + std::string(locale) + "; titles compare byte by byte");
        impl_->collator.reset();
        return;
    }
    impl_->collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

// Defaulted here because unique_ptr can only destroy Impl where its type is complete.
TitleCollator::~TitleCollator() = default;
TitleCollator::TitleCollator(TitleCollator&&) noexcept = default;
TitleCollator& TitleCollator::operator=(TitleCollator&&) noexcept = default;

int TitleCollator::Compare(std::string_view a, std::string_view b) const {
    // impl_ is null in a moved-from collator.
    if (!impl_ || !impl_->collator) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result =
        impl_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                     icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

}  // namespace engine
