#include "server/auth/DisplayNames.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "server/core/Text.h"

namespace riffline::server::names {

namespace {

constexpr int minLength = 3;
constexpr int maxLength = 25;

// Valid UTF-8 to UTF-16; nullopt for anything else (ICU would replace bad bytes silently).
std::optional<icu::UnicodeString> FromUtf8(std::string_view text) {
    if (!CountCodePoints(text)) return std::nullopt;
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString Normalized(const icu::Normalizer2* (*instance)(UErrorCode&),
                              const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = instance(status);
    icu::UnicodeString out = U_SUCCESS(status) ? normalizer->normalize(text, status) : icu::UnicodeString();
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot normalize text: ") + u_errorName(status));
    return out;
}

// Characters that show nothing, reorder or hide text, or have no meaning yet.
bool IsRefusedCharacter(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
                   u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
    }
}

// The one spoof checker of the process; skeletons are computed through its const interface, which ICU
// allows from several threads at once.
const USpoofChecker& SpoofChecker() {
    static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("ICU cannot open a spoof checker: ") + u_errorName(status));
        return std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)>(made, uspoof_close);
    }();
    return *checker;
}

std::string SkeletonOf(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(&SpoofChecker(), 0, text, skeleton, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot make a skeleton: ") + u_errorName(status));
    return ToUtf8(skeleton);
}

icu::UnicodeString FoldedKey(const icu::UnicodeString& text) {
    return Normalized(icu::Normalizer2::getNFKCCasefoldInstance, text);
}

}  // namespace

std::optional<CheckedName> Check(std::string_view raw, std::string& problem) {
    const auto text = FromUtf8(raw);
    if (!text) {
        problem = "The display name is not valid UTF-8.";
        return std::nullopt;
    }
    const icu::UnicodeString normalized = Normalized(icu::Normalizer2::getNFKCInstance, *text);
    // Refused characters are looked for before and after normalization: NFKC keeps most of them.
    for (const icu::UnicodeString* form : {&*text, &normalized}) {
        for (int32_t i = 0; i < form->length(); i = form->moveIndex32(i, 1)) {
            if (IsRefusedCharacter(form->char32At(i))) {
                problem = "The display name holds invisible or control characters.";
                return std::nullopt;
            }
        }
    }
    const int32_t length = normalized.countChar32();
    if (length < minLength || length > maxLength) {
        problem = "The display name must be 3 to 25 characters long.";
        return std::nullopt;
    }
    const icu::UnicodeString key = FoldedKey(normalized);
    return CheckedName{ToUtf8(normalized), ToUtf8(key), SkeletonOf(key)};
}

std::optional<std::string> KeyOf(std::string_view text) {
    const auto unicode = FromUtf8(text);
    if (!unicode) return std::nullopt;
    return ToUtf8(FoldedKey(Normalized(icu::Normalizer2::getNFKCInstance, *unicode)));
}

bool HoldsBannedWord(const CheckedName& name, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        const auto text = FromUtf8(word);
        if (!text || text->isEmpty()) continue;
        const icu::UnicodeString key = FoldedKey(Normalized(icu::Normalizer2::getNFKCInstance, *text));
        if (ContainsWholeWord(name.key, ToUtf8(key)) || ContainsWholeWord(name.skeleton, SkeletonOf(key)))
            return true;
    }
    return false;
}

void BackfillSkeletons(storage::Database& db) {
    struct Named {
        std::string playerId, key, skeleton;
    };
    std::vector<Named> named;
    db.Read([&](storage::Session& s) {
        for (const auto& row : s.Query("SELECT id, display_name FROM players"
                                       " WHERE display_name IS NOT NULL AND display_name_skeleton IS NULL")) {
            const auto text = FromUtf8(row.Text(1));
            if (!text) continue;
            const icu::UnicodeString key = FoldedKey(Normalized(icu::Normalizer2::getNFKCInstance, *text));
            named.push_back({row.Text(0), ToUtf8(key), SkeletonOf(key)});
        }
    });
    // Many players per transaction, so that a large title is done in a few commits.
    constexpr std::size_t perWrite = 500;
    for (std::size_t from = 0; from < named.size(); from += perWrite) {
        db.Write([&](storage::Session& s) {
            for (std::size_t i = from; i < std::min(named.size(), from + perWrite); ++i) {
                const Named& n = named[i];
                // A name kept under the old key keeps it when another player already holds the new one.
                auto holder = s.Query("SELECT id FROM players WHERE display_name_key = $1", {n.key});
                if (holder.empty()) {
                    s.Execute(
                        "UPDATE players SET display_name_key = $2, display_name_skeleton = $3 WHERE id = $1",
                        {n.playerId, n.key, n.skeleton});
                } else {
                    s.Execute("UPDATE players SET display_name_skeleton = $2 WHERE id = $1",
                              {n.playerId, n.skeleton});
                }
            }
        });
    }
}

}  // namespace riffline::server::names
