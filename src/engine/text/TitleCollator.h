// Culture-aware ordering of titles and names for one locale, with digits compared as numbers
// ("Track 2" before "Track 10"). Build one per sort and reuse it: creating a collator costs far more than
// a comparison. It is not copyable: sort with std::ref(collator).
#pragma once

#include <memory>
#include <string_view>

namespace engine {

class TitleCollator {
public:
    // `locale` is an ICU name ("de_DE"); an unknown one orders as ICU's root locale.
    explicit TitleCollator(std::string_view locale);
    ~TitleCollator();
    TitleCollator(TitleCollator&&) noexcept;
    TitleCollator& operator=(TitleCollator&&) noexcept;

    // Negative, zero or positive as `a` sorts before, with or after `b` (UTF-8 texts).
    int Compare(std::string_view a, std::string_view b) const;
    bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }

private:
    struct Impl;  // the ICU collator, kept out of this header
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
