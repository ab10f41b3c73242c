// Checks the real language files under assets/i18n: every identifier has a text in every language, with
// the same placeholders as English, written in the language's own script.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <string>

#include "engine/text/LocalizationTable.h"
#include "engine/text/TextFormat.h"
#include "ui/Localization.h"
#include "ui/SupportedLanguages.h"
#include "ui/WordIDs.h"

namespace {

class LocalizationFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        table = new engine::LocalizationTable();
        std::vector<std::string> codes;
        for (SupportedLanguages language : AllSupportedLanguages())
            codes.emplace_back(LanguageCode(language));
        loaded = table->LoadFolder(Localization::DefaultFolder(), codes);
    }
    static void TearDownTestSuite() {
        delete table;
        table = nullptr;
    }
    static inline engine::LocalizationTable* table = nullptr;
    static inline bool loaded = false;
};

// Counts the code points of `text` whose script is one of `scripts`; -1 when it is not valid UTF-8.
int CountInScripts(const std::string& text, std::initializer_list<UScriptCode> scripts) {
    int count = 0;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        if (c < 0) return -1;
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode script = uscript_getScript(c, &status);
        for (UScriptCode wanted : scripts)
            if (script == wanted) ++count;
    }
    return count;
}

TEST_F(LocalizationFilesTest, EveryLanguageFileLoads) {
    EXPECT_TRUE(loaded);
}

TEST_F(LocalizationFilesTest, EveryIdentifierHasATextWithEnglishsPlaceholdersInEveryLanguage) {
    for (SupportedLanguages language : AllSupportedLanguages()) {
        const std::string code(LanguageCode(language));
        for (WordIDs id : AllWordIDs()) {
            const std::string* english = table->FindText("en", ToName(id));
            const std::string* text = table->FindText(code, ToName(id));
            ASSERT_NE(english, nullptr) << "en has no " << ToName(id);
            if (!text) {
                ADD_FAILURE() << code << " has no " << ToName(id);
                continue;
            }
            EXPECT_FALSE(text->empty()) << code << " " << ToName(id);
            EXPECT_EQ(engine::TextFormat::Placeholders(*text), engine::TextFormat::Placeholders(*english))
                << code << " " << ToName(id) << ": " << *text;
            EXPECT_GE(CountInScripts(*text, {}), 0) << code << " " << ToName(id) << " is not UTF-8";
        }
    }
}

TEST_F(LocalizationFilesTest, FilesHoldNoKeyThatIsNoIdentifier) {
    for (SupportedLanguages language : AllSupportedLanguages())
        for (const auto& [key, text] : table->TextsOf(LanguageCode(language)))
            EXPECT_TRUE(WordIDFromName(key).has_value())
                << LanguageCode(language) << " has unknown key " << key;
}

TEST_F(LocalizationFilesTest, JapaneseAndRussianTextsAreWrittenInTheirScripts) {
    for (WordIDs id : AllWordIDs()) {
        const std::string* japanese = table->FindText("ja", ToName(id));
        const std::string* russian = table->FindText("ru", ToName(id));
        if (!japanese || !russian) continue;  // reported by the completeness check
        EXPECT_GT(CountInScripts(*japanese, {USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_HAN}), 0)
            << ToName(id) << ": " << *japanese;
        EXPECT_GT(CountInScripts(*russian, {USCRIPT_CYRILLIC}), 0) << ToName(id) << ": " << *russian;
    }
}

TEST_F(LocalizationFilesTest, TranslationsAreNotLeftInEnglish) {
    // Latin-script languages share some words with English (genre names, "Shop"); these texts never do.
    for (const char* code : {"fr", "de", "pt", "es"}) {
        for (WordIDs id :
             {WordIDs::PLAY, WordIDs::SETTINGS, WordIDs::TOOLTIP_NO_INTERNET, WordIDs::TOOLTIP_QUIT,
              WordIDs::WORLD_FREE, WordIDs::BUNDLE_UNLOCK_WORLD_THRASH_METAL_DESC}) {
            if (const std::string* text = table->FindText(code, ToName(id))) {
                EXPECT_NE(*text, *table->FindText("en", ToName(id))) << code << " " << ToName(id);
            }
        }
    }
}

}  // namespace
