// The display-name rules: the character and length rule on code points, and the word filter with
// Unicode word boundaries in every script, case ignored.
#include <gtest/gtest.h>

#include "core/AssetPaths.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "ui/ProfanityFilter.h"
#include "ui/RenamePopupPanel.h"

namespace {

TEST(DisplayNameTest, TheCharacterRuleCountsCodePoints) {
    std::string twentyUmlauts, twentyOneUmlauts;
    for (int i = 0; i < 20; ++i) twentyUmlauts += "Ä";
    twentyOneUmlauts = twentyUmlauts + "Ä";
    const std::pair<std::string, bool> cases[] = {
        {"ab", false},
        {"abc", true},
        {"Headbanger7", true},
        {"Müller2000ß", true},
        {"ЁжикВТумане", true},
        {twentyUmlauts, true},
        {twentyOneUmlauts, false},
        {"abcdefghijklmnopqrstu", false},
        {"two words", false},
        {"under_score", false},
        {"dot.name", false},
        {"", false},
        {"名前です", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(RenamePopupPanel::IsValidName(name), valid) << name;
}

TEST(ProfanityFilterTest, WholeWordsInAnyCaseAndScript) {
    engine::Runtime runtime;
    auto* filter = engine::GameObject::Create("Filter")->AddComponent<Quillon::SO::ProfanityFilter>();
    auto set = std::make_shared<Quillon::SO::ProfanitySet>();
    set->patterns = {"мат", "merde", "dumm(kopf)?", "[unclosed"};
    filter->profanitySets = {set};
    filter->Start();
    const std::pair<const char*, bool> cases[] = {
        {"Мат", false},       {"это МАТ.", false},  {"математика", true}, {"автомат", true},
        {"MERDE", false},     {"merdeux", true},    {"Dummkopf", false},  {"dumm", false},
        {"dummerchen", true}, {"Headbanger", true},
    };
    for (const auto& [text, accepted] : cases) EXPECT_EQ(filter->ValidateString(text), accepted) << text;
    EXPECT_EQ(filter->allProfanityPatterns.size(), 4u)
        << "a broken pattern is kept in the list, only skipped";
}

TEST(ProfanityFilterTest, TheAuthoredSetsCoverSeveralLanguages) {
    const auto sets = Quillon::SO::ProfanityFilter::LoadSets(AssetPaths::Root() / "ui" / "profanity.json");
    EXPECT_GE(sets.size(), 6u);
    engine::Runtime runtime;
    auto* filter = engine::GameObject::Create("Filter")->AddComponent<Quillon::SO::ProfanityFilter>();
    filter->profanitySets = sets;
    filter->Start();
    for (const char* word : {"Bastard", "Scheisse", "connard", "gilipollas", "caralho", "сука"})
        EXPECT_FALSE(filter->ValidateString(word)) << word;
    for (const char* word : {"Headbanger7", "Passion", "Scunthorpe", "Cocktail", "Ассистент"})
        EXPECT_TRUE(filter->ValidateString(word)) << word;
}

TEST(DisplayNameTest, BackendRefusalsShowTheirTextAndCode) {
    EXPECT_EQ(RenamePopupPanel::RefusalText(1058)->substr(RenamePopupPanel::RefusalText(1058)->size() - 7),
              " (1058)");
    EXPECT_TRUE(RenamePopupPanel::RefusalText(1234));
    EXPECT_TRUE(RenamePopupPanel::RefusalText(1001));
    EXPECT_FALSE(RenamePopupPanel::RefusalText(1074)) << "other codes leave the error line as it was";
}

}  // namespace
