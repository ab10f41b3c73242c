/*
 * Checks how a table of texts per language answers lookups, tells listeners of a language change
 * and loads JSON files. A lookup tries the current language, then English, then gives back the key
 * itself, and what is missing is logged. Many tests therefore read the captured log as well as the
 * answers, so each one starts with that log emptied and with small English and German tables.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/text/LocalizationTable.h"
#include "support/TempFolder.h"

using engine::LocalizationTable;
using engine::Log;

namespace {

class LocalizationTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // The captured log is shared by all tests in the process, so entries left by an earlier
        // one would spoil the counts.
        Log::ClearCaptured();
        table.SetTexts("en", {{"PLAY", "Play"}, {"QUIT", "Quit"}});
        table.SetTexts("de", {{"PLAY", "Spielen"}});
    }
    static int CountLogged(const std::string& text) {
        int count = 0;
        for (const auto& entry : Log::Captured())
            if (entry.message.find(text) != std::string::npos) ++count;
        return count;
    }
    LocalizationTable table;
};

TEST_F(LocalizationTableTest, AnswersTheCurrentLanguageAndStartsInEnglish) {
    EXPECT_EQ(table.CurrentLanguage(), "en");
    EXPECT_EQ(table.GetText("PLAY"), "Play");
    table.SetCurrentLanguage("de");
    EXPECT_EQ(table.GetText("PLAY"), "Spielen");
    EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(LocalizationTableTest, MissingTextFallsBackToEnglishAndIsLoggedOncePerLanguageAndKey) {
    // An empty table makes "fr" a known language that lacks every text, so its lookup of QUIT is
    // logged separately from the German one.
    table.SetTexts("fr", {});
    table.SetCurrentLanguage("de");
    EXPECT_EQ(table.GetText("QUIT"), "Quit");
    EXPECT_EQ(table.GetText("QUIT"), "Quit");
    EXPECT_EQ(CountLogged("no de text for QUIT"), 1);
    table.SetCurrentLanguage("fr");
    EXPECT_EQ(table.GetText("QUIT"), "Quit");
    EXPECT_EQ(CountLogged("no fr text for QUIT"), 1);
    ASSERT_EQ(Log::Captured().size(), 2u);
    EXPECT_EQ(Log::Captured()[0].level, engine::LogLevel::Warning);
}

TEST_F(LocalizationTableTest, KeyWithoutAnyTextAnswersItselfAndIsLoggedOnce) {
    EXPECT_EQ(table.GetText("WORLD_UNKNOWN"), "WORLD_UNKNOWN");
    EXPECT_EQ(table.GetText("WORLD_UNKNOWN"), "WORLD_UNKNOWN");
    EXPECT_EQ(CountLogged("WORLD_UNKNOWN"), 1);
    EXPECT_EQ(Log::Captured().at(0).level, engine::LogLevel::Error);
}

TEST_F(LocalizationTableTest, ListenersRunOnceForEachChangeInOrderUntilRemoved) {
    std::vector<std::string> heard;
    auto first = table.AddLanguageListener([&] { heard.push_back("first:" + table.CurrentLanguage()); });
    table.AddLanguageListener([&] { heard.push_back("second:" + table.GetText("PLAY")); });
    table.SetCurrentLanguage("de");
    table.SetCurrentLanguage("de");  // no change, no notification
    table.RemoveLanguageListener(first);
    table.SetCurrentLanguage("en");
    // "second:Spielen" shows that the new language is already in place when listeners run.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:de", "second:Spielen", "second:Play"}));
}

TEST_F(LocalizationTableTest, ListenerMayRemoveItselfWhileNotified) {
    int calls = 0;
    // The id is known only once AddLanguageListener returns, so the lambda captures the variable
    // by reference and reads it when called.
    LocalizationTable::ListenerId id = 0;
    id = table.AddLanguageListener([&] {
        ++calls;
        table.RemoveLanguageListener(id);
    });
    table.SetCurrentLanguage("de");
    table.SetCurrentLanguage("en");
    EXPECT_EQ(calls, 1);
}

TEST_F(LocalizationTableTest, LoadsLanguageFilesAndReportsMissingOnes) {
    testsupport::TempFolder folder;
    std::ofstream(folder.path() / "ja.json") << R"({"PLAY": "プレイ", "COUNT": 3})";
    std::vector<std::string> languages{"ja", "xx"};
    // One missing file makes the whole answer false, yet "ja" is loaded and usable.
    EXPECT_FALSE(table.LoadFolder(folder.path(), languages));
    ASSERT_TRUE(table.HasLanguage("ja"));
    EXPECT_FALSE(table.HasLanguage("xx"));
    ASSERT_NE(table.FindText("ja", "PLAY"), nullptr);
    EXPECT_EQ(*table.FindText("ja", "PLAY"), "プレイ");
    EXPECT_EQ(table.FindText("ja", "COUNT"), nullptr);  // not a text: skipped with a warning
    EXPECT_EQ(CountLogged("COUNT is not a text"), 1);
    EXPECT_EQ(CountLogged("xx.json"), 1);
}

TEST_F(LocalizationTableTest, MalformedFileKeepsWhatWasLoaded) {
    testsupport::TempFolder folder;
    // The object is never closed, so parsing fails, and the German text from SetUp must still be
    // found.
    std::ofstream(folder.path() / "de.json") << R"({"PLAY": "Spielen",)";
    EXPECT_FALSE(table.LoadLanguage("de", folder.path() / "de.json"));
    EXPECT_EQ(*table.FindText("de", "PLAY"), "Spielen");
}

}  // namespace
