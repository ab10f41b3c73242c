// Input scripts: the parser's commands and its errors, and a headless run of the real executable driven
// by one from the intro to the menu, with offscreen screenshots and the script's lines in the game's log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RifflineBuildPaths.h"
#include "app/InputScript.h"
#include "engine/input/GamepadButton.h"
#include "engine/input/Key.h"
#include "support/TempFolder.h"

namespace {

using Kind = InputScriptStep::Kind;

TEST(InputScriptTest, ParsesEveryCommand) {
    const auto steps = InputScript::Parse(
        "# a comment\n"
        "at 6\n"
        "wait 0.5   # after a command\n"
        "until @TrackButton 30\n"
        "key downArrow\n"
        "keydown d\r\n"
        "keyup d\n"
        "text \"Ärger \\\"日本\\\" # not a comment\"\n"
        "click 640 360\n"
        "click @PlayButton\n"
        "wheel -3\n"
        "pad south\n"
        "screenshot shots/menu.png\n"
        "log \"done\"\n"
        "\n"
        "quit\n");
    ASSERT_TRUE(steps) << steps.error().message;
    // The script has 16 lines, but the comment and the blank line make no step, which leaves 14.
    ASSERT_EQ(steps->size(), 14u);
    const auto& s = *steps;
    EXPECT_EQ(s[0].kind, Kind::At);
    EXPECT_EQ(s[0].seconds, 6);
    EXPECT_EQ(s[1].kind, Kind::Wait);
    EXPECT_EQ(s[1].seconds, 0.5);
    EXPECT_EQ(s[2].kind, Kind::Until);
    // The @ only marks an object name and is not stored; the number after the name goes into
    // seconds.
    EXPECT_EQ(s[2].text, "TrackButton");
    EXPECT_EQ(s[2].seconds, 30);
    EXPECT_EQ(s[3].kind, Kind::Key);
    EXPECT_EQ(s[3].key, static_cast<int>(engine::Key::DOWN_ARROW));
    EXPECT_EQ(s[4].kind, Kind::KeyDown);
    // This line of the script ends in \r\n, so a script saved with Windows line ends must parse
    // too.
    EXPECT_EQ(s[5].kind, Kind::KeyUp);
    EXPECT_EQ(s[6].kind, Kind::Text);
    // Inside quotes a # is ordinary text and \" stands for a quote, while multi-byte characters
    // come through unchanged.
    EXPECT_EQ(s[6].text, "Ärger \"日本\" # not a comment");
    EXPECT_EQ(s[7].kind, Kind::Click);
    EXPECT_EQ(s[7].x, 640);
    EXPECT_EQ(s[7].y, 360);
    // A click on a named object is a kind of its own: it carries the name in text, where a plain
    // click carries x and y.
    EXPECT_EQ(s[8].kind, Kind::ClickObject);
    EXPECT_EQ(s[8].text, "PlayButton");
    EXPECT_EQ(s[9].y, -3);
    // Pad buttons and keyboard keys share the key field, so its number means something only
    // together with the step's kind.
    EXPECT_EQ(s[10].key, static_cast<int>(engine::GamepadButton::SOUTH));
    EXPECT_EQ(s[11].text, "shots/menu.png");
    EXPECT_EQ(s[12].text, "done");
    EXPECT_EQ(s[13].kind, Kind::Quit);
    EXPECT_EQ(s[13].line, 16);
}

TEST(InputScriptTest, ABadLineIsNamed) {
    // Messages are compared whole, line number included. The first case opens with a valid line,
    // so the 2 shows that the bad line is named and not just the first. "at -1" is a number, yet
    // it gets the same answer as a word would.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"key enter\nkey nosuchkey\n", "line 2: unknown key 'nosuchkey'"},
        {"wait soon\n", "line 1: wait needs a number of seconds"},
        {"at -1\n", "line 1: at needs a number of seconds"},
        {"text \"unclosed\n", "line 1: text needs a \"quoted text\""},
        {"click 10\n", "line 1: click needs x y"},
        {"until TrackButton\n", "line 1: until needs @ObjectName"},
        {"pad select\n", "line 1: unknown pad button 'select'"},
        {"jump\n", "line 1: unknown command 'jump'"},
    };
    for (const auto& c : cases) {
        const auto steps = InputScript::Parse(c.script);
        ASSERT_FALSE(steps) << c.script;
        EXPECT_EQ(steps.error().message, c.error);
    }
}

// The unnamed namespace gives this file its own copy, so it does not clash at link time with the
// function of the same name in the command line tests.
int RunRiffline(const std::string& args) {
    const std::string command = std::string(RIFFLINE_BINARY_DIR) + "/riffline " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Width and height from a PNG's header.
bool PngSize(const std::filesystem::path& file, uint32_t& w, uint32_t& h) {
    // A PNG starts with an 8-byte signature, then the header chunk's length and type at 4 bytes
    // each, so the width begins at byte 16 and the height at byte 20. A missing or shorter file
    // returns false and leaves w and h as they were.
    std::ifstream in(file, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
    // The numbers are stored high byte first: 1280 is 0, 0, 5, 0, and 5 << 8 gives 1280. Widening
    // to uint32_t before the shift keeps a high byte from overflowing a signed int.
    w = (uint32_t{b[16]} << 24) | (uint32_t{b[17]} << 16) | (uint32_t{b[18]} << 8) | b[19];
    h = (uint32_t{b[20]} << 24) | (uint32_t{b[21]} << 16) | (uint32_t{b[22]} << 8) | b[23];
    return b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

TEST(InputScriptTest, AHeadlessRunGoesFromTheIntroToTheMenuByKeysWithScreenshots) {
    // The menu needs built content, so a build without it skips the test instead of failing it.
    if (!std::filesystem::exists(std::filesystem::path(RIFFLINE_BINARY_DIR) / "content" / "catalog.json"))
        GTEST_SKIP() << "the demo content has not been built";
    testsupport::TempFolder data, cache;
    const std::filesystem::path script = data.path() / "menu.txt";
    const std::filesystem::path shot = data.path() / "shots" / "menu.png";
    // Each until carries its own limit in seconds, 30 and 60. Nothing here creates the shots
    // folder, so the game has to make it when it saves the picture.
    std::ofstream(script) << "until @PressAnyKey 30\nkey space\nuntil @WorldList 60\nwait 3.5\nscreenshot "
                          << shot.string() << "\nlog \"menu reached\"\nquit\n";
    ASSERT_EQ(RunRiffline("--headless --offline --window 1280x720 --input-script " + script.string() +
                          " --data-dir " + data.path().string() + " --cache-dir " + cache.path().string()),
              0);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(shot, w, h));
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 720u);
    // The log is opened after the run has ended, so it already holds the script's last line.
    std::ifstream log(data.path() / "logs" / "riffline.log");
    std::stringstream text;
    text << log.rdbuf();
    const std::string lines = text.str();
    for (const char* expected : {"Input script: scene Intro is active", "Input script: key space",
                                 "Input script: scene Menu is active", "Input script: WorldList is there",
                                 "Screenshot saved to ", "Input script: menu reached", "Input script: quit"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected;
    EXPECT_EQ(lines.find("did not appear"), std::string::npos);

    // A script with a bad line stops the game before it starts.
    std::ofstream(script) << "key nosuchkey\n";
    // The script file was overwritten just above, so this run sees only the bad line. It must end
    // with 2, the same code a bad option gives.
    EXPECT_EQ(RunRiffline("--headless --offline --input-script " + script.string() + " --data-dir " +
                          data.path().string() + " --cache-dir " + cache.path().string()),
              2);
}

}  // namespace
