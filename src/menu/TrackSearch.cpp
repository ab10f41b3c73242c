#include "menu/TrackSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <sstream>

#include "records/Track.h"

std::string TrackSearch::Fold(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    if (U_FAILURE(status)) decomposed = source;
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // Combining marks carry the accents; dropping them makes "é" and "e" one letter.
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    bare.foldCase();
    std::string out;
    bare.toUTF8String(out);
    return out;
}

TrackSearch::TrackSearch(std::string_view query) {
    std::istringstream words(Fold(query));
    for (std::string word; words >> word;) words_.push_back(word);
}

bool TrackSearch::Matches(std::string_view title, std::string_view artist) const {
    if (words_.empty()) return true;
    const std::string haystack = Fold(title) + "\n" + Fold(artist);
    for (const std::string& word : words_)
        if (haystack.find(word) == std::string::npos) return false;
    return true;
}

bool TrackSearch::Matches(const Track& track) const {
    return Matches(track.title, track.artist);
}
