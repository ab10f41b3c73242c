// Display names as the service keeps and compares them (ICU). A name is stored NFKC-normalized, so that
// compatibility forms (full-width letters, ligatures) become their plain letters; names with control,
// format (zero-width, bidirectional overrides), private-use, unassigned or separator characters are
// refused. Two names are the same when their NFKC case-folded keys are equal, and too alike when their
// confusable skeletons (Unicode's look-alike mapping, "Аdmin" with a Cyrillic A is "Admin") are; banned
// words are looked for in the key and in the skeleton.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/storage/Database.h"

namespace riffline::server::names {

struct CheckedName {
    std::string text;      // NFKC, as stored and shown
    std::string key;       // NFKC case-folded: equal keys are the same name
    std::string skeleton;  // confusable skeleton of the key: equal skeletons look alike
};

// The checked name, or nullopt with `problem` saying why it is refused (invalid UTF-8, a refused
// character, a length outside 3 to 25 characters).
std::optional<CheckedName> Check(std::string_view raw, std::string& problem);
// The key a name typed by someone looking for it would have (NFKC case-folded, no other check); nullopt
// for text that is not valid UTF-8.
std::optional<std::string> KeyOf(std::string_view text);
// True when the name holds a banned word as a whole word, in its key or in its skeleton.
bool HoldsBannedWord(const CheckedName& name, const std::vector<std::string>& words);
// Gives every named player kept before skeletons were recorded their key and skeleton.
void BackfillSkeletons(storage::Database& db);

}  // namespace riffline::server::names
