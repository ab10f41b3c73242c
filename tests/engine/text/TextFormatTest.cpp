/*
 * Checks that numbered placeholders are filled from a list of values, that other braces are left
 * as they are, and that the placeholders in a text can be listed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/text/TextFormat.h"

using engine::TextFormat;

namespace {

struct FormatCase {
    const char* pattern;
    const char* expected;
};

TEST(TextFormatTest, FillsNumberedPlaceholdersInAnyOrder) {
    const FormatCase cases[] = {
        {"Unlock {0}?", "Unlock Inferno?"},
        {"{0} ({1}): {2}", "Inferno (1059): 42"},
        {"{1} — {0} — {1}", "1059 — Inferno — 1059"},
        {"「{0}」をアンロック？", "「Inferno」をアンロック？"},
        {"{3} stays", "{3} stays"},  // no value for it
        {"{{0}} is literal", "{0} is literal"},
        {"{x} {0", "{x} {0"},  // not placeholders
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFormat::Format(c.pattern, {"Inferno", "1059", "42"}), c.expected) << c.pattern;
}

TEST(TextFormatTest, ListsThePlaceholdersATextUses) {
    // The result is a set, so the repeated {0} is listed once.
    EXPECT_EQ(TextFormat::Placeholders("{1} of {0}, {0}"), (std::set<int>{0, 1}));
    EXPECT_EQ(TextFormat::Placeholders("No gems {{0}} here"), (std::set<int>{}));
    EXPECT_EQ(TextFormat::Placeholders("{12}"), (std::set<int>{12}));
    EXPECT_TRUE(TextFormat::Placeholders("Plain").empty());
}

}  // namespace
