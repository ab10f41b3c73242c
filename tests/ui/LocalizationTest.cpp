#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/app/Log.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"
#include "ui/SupportedLanguages.h"
#include "ui/WordIDs.h"

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(Localization::Load());
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        engine::Log::ClearCaptured();
    }
    void TearDown() override {
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        Localization::Load();  // other tests expect the real texts
    }
};

TEST_F(LocalizationTest, TextByIdentifierAndByNameAgreeInEveryLanguage) {
    for (SupportedLanguages language : AllSupportedLanguages()) {
        Localization::SetCurrentLanguage(language);
        EXPECT_EQ(Localization::GetText(WordIDs::WORLD_POWER_METAL),
                  Localization::GetText("WORLD_POWER_METAL"));
        EXPECT_EQ(Localization::GetText("BUNDLE_UNLOCK_WORLD_DJENT_DESC"),
                  Localization::GetText(WordIDs::BUNDLE_UNLOCK_WORLD_DJENT_DESC));
    }
    EXPECT_TRUE(engine::Log::Captured().empty());
}

TEST_F(LocalizationTest, CurrentLanguageIsTheOneSet) {
    Localization::SetCurrentLanguage(SupportedLanguages::German);
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::German);
    EXPECT_EQ(static_cast<int32_t>(Localization::GetCurrentLanguage()), 15);
    EXPECT_EQ(Localization::CurrentLocale(), "de_DE");
    EXPECT_EQ(Localization::FormatNumber(12345.678, 2), "12.345,68");
    Localization::SetCurrentLanguage(SupportedLanguages::Japanese);
    EXPECT_NE(Localization::GetText(WordIDs::PLAY), Localization::Table().TextsOf("en").at("PLAY"));
}

TEST_F(LocalizationTest, PlaceholdersAreFilledInTheCurrentLanguage) {
    for (SupportedLanguages language : AllSupportedLanguages()) {
        Localization::SetCurrentLanguage(language);
        std::string text = Localization::Format(WordIDs::TOOLTIP_PURCHASE_ITEM, {"Inferno"});
        EXPECT_NE(text.find("Inferno"), std::string::npos) << ToName(language) << ": " << text;
        EXPECT_EQ(text.find("{0}"), std::string::npos);
    }
}

TEST_F(LocalizationTest, MissingTextShowsEnglishAndIsLoggedOnce) {
    testsupport::TempFolder folder;
    for (SupportedLanguages language : AllSupportedLanguages())
        std::ofstream(folder.path() / (std::string(LanguageCode(language)) + ".json")) << "{}";
    std::ofstream(folder.path() / "en.json") << R"({"PLAY": "Play", "QUIT": "Quit"})";
    std::ofstream(folder.path() / "ru.json") << R"({"PLAY": "Играть"})";
    ASSERT_TRUE(Localization::Load(folder.path()));
    Localization::SetCurrentLanguage(SupportedLanguages::Russian);
    EXPECT_EQ(Localization::GetText(WordIDs::PLAY), "Играть");
    EXPECT_EQ(Localization::GetText(WordIDs::QUIT), "Quit");
    EXPECT_EQ(Localization::GetText("QUIT"), "Quit");
    int warnings = 0;
    for (const auto& entry : engine::Log::Captured())
        if (entry.message.find("QUIT") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(LocalizationTest, NameThatIsNoIdentifierShowsTheName) {
    EXPECT_EQ(Localization::GetText("WORLD_NOWHERE"), "WORLD_NOWHERE");
}

TEST(SupportedLanguagesTest, MembersCarryTheSystemLanguageCodes) {
    struct Case {
        SupportedLanguages language;
        int32_t number;
        const char* name;
        const char* code;
        const char* locale;
    };
    const Case cases[] = {
        {SupportedLanguages::English, 10, "English", "en", "en_US"},
        {SupportedLanguages::French, 14, "French", "fr", "fr_FR"},
        {SupportedLanguages::German, 15, "German", "de", "de_DE"},
        {SupportedLanguages::Japanese, 22, "Japanese", "ja", "ja_JP"},
        {SupportedLanguages::Portuguese, 28, "Portuguese", "pt", "pt_BR"},
        {SupportedLanguages::Russian, 30, "Russian", "ru", "ru_RU"},
        {SupportedLanguages::Spanish, 34, "Spanish", "es", "es_ES"},
    };
    ASSERT_EQ(AllSupportedLanguages().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(AllSupportedLanguages()[i], c.language);
        EXPECT_EQ(static_cast<int32_t>(c.language), c.number);
        EXPECT_EQ(ToName(c.language), c.name);
        EXPECT_EQ(LanguageCode(c.language), c.code);
        EXPECT_EQ(LanguageLocale(c.language), c.locale);
        EXPECT_EQ(LanguageFromCode(c.code), c.language);
    }
    EXPECT_FALSE(LanguageFromCode("xx").has_value());
}

TEST(SupportedLanguagesTest, DropdownIndicesMapBothWaysWithEnglishForTheUnknown) {
    const SupportedLanguages byIndex[] = {SupportedLanguages::English,    SupportedLanguages::German,
                                          SupportedLanguages::Japanese,   SupportedLanguages::Spanish,
                                          SupportedLanguages::Portuguese, SupportedLanguages::Russian,
                                          SupportedLanguages::French};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(LanguageFromDropdownIndex(i), byIndex[i]) << i;
        EXPECT_EQ(DropdownIndexOf(byIndex[i]), i);
    }
    for (int32_t index : {-1, 7, 42})
        EXPECT_EQ(LanguageFromDropdownIndex(index), SupportedLanguages::English);
    EXPECT_EQ(DropdownIndexOf(static_cast<SupportedLanguages>(3)), 0);
}

}  // namespace
