/*
 * Checks the game's command line at two levels. Some tests hand an argument list to
 * CommandLine::Parse in this process and look at the fields it fills or the error it returns. The
 * others build a shell command, run the riffline executable to its end and judge it by exit code,
 * printed text and the files it leaves. Each such run gets temporary data and cache folders when
 * it plays, so saves and logs stay apart from the user's own. Exit codes seen here are 0 for
 * success, 1 for a chart or replay that cannot be played and 2 for a bad option.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "RifflineBuildPaths.h"
#include "app/CommandLine.h"
#include "core/SaveData.h"
#include "records/TrackData.h"
#include "support/TempFolder.h"

namespace {

// Reads character by character through stream buffer iterators, which keep whitespace that
// operator>> would skip. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The arguments go into the shell command unquoted, so a space splits them and a path holding one
// would break apart. std::system returns a wait status, not an exit code, hence the unpacking; -1
// lies outside the exit codes 0 to 255, so it cannot be mistaken for one.
int RunRiffline(const std::string& args) {
    std::string command = std::string(RIFFLINE_BINARY_DIR) + "/riffline " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLineTest, ParsesOptionsAndRefusesBadOnesWithAMessage) {
    auto cl = CommandLine::Parse(
        {"--headless", "--frames", "60", "--fps", "144", "--data-dir", "/d", "--cache-dir", "/c"});
    ASSERT_TRUE(cl) << cl.error().message;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->frames, 60);
    EXPECT_EQ(cl->fps, 144);
    EXPECT_EQ(cl->dataDir, "/d");
    EXPECT_EQ(cl->cacheDir, "/c");
    // --fps 144 was given above, yet this stays unset: the two options fill separate fields.
    EXPECT_FALSE(cl->frameRate) << "the setting decides";
    // The first entry spells out std::pair because the list's element type is deduced from it
    // alone; the bare braces after it then convert. vsync becomes -1 and unlimited 0, while a
    // typed "0" is refused in the table below, so the word is the way to ask for no limit.
    for (const auto& [given, rate] : {std::pair{"vsync", -1}, {"unlimited", 0}, {"144", 144}, {"240", 240}}) {
        auto desktop = CommandLine::Parse({"--frame-rate", given});
        ASSERT_TRUE(desktop) << desktop.error().message;
        EXPECT_EQ(desktop->frameRate, rate) << given;
    }

    // Pairs an argument list with a fragment of the message it must cause, so the rest of the
    // wording may change freely. "nan" has its own row because it can be read as a floating-point
    // number and compares false with everything, which lets it slip past a plain "less than or
    // equal to 0" check.
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--frames"}, "--frames needs"},
        {{"--frames", "ten"}, "whole number"},
        {{"--fps", "0"}, "frame rate"},
        {{"--fps", "nan"}, "frame rate"},
        {{"--frame-rate", "fast"}, "--frame-rate needs vsync, unlimited"},
        {{"--frame-rate", "0"}, "--frame-rate needs"},
        {{"--frame-rate", "59.94"}, "whole number"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& [args, message] : bad) {
        auto refused = CommandLine::Parse(args);
        // An ASSERT, since error() may be read only when the parse failed; going on after a
        // success would ask for an error that is not there.
        ASSERT_FALSE(refused) << message;
        EXPECT_EQ(refused.error().code, engine::ErrorCode::InvalidArgument);
        EXPECT_NE(refused.error().message.find(message), std::string::npos) << refused.error().message;
    }
}

TEST(CommandLineTest, HeadlessRunWritesTheFirstRunDefaultsIntoTheDataFolderAndExits) {
    testsupport::TempFolder data;
    testsupport::TempFolder cache;
    EXPECT_EQ(RunRiffline("--help"), 0);
    EXPECT_EQ(RunRiffline("--version"), 0);
    EXPECT_EQ(RunRiffline("--no-such-option"), 2);
    // std::system returns only when the game has ended, so the log and the save are complete
    // before the checks below open them.
    EXPECT_EQ(RunRiffline("--headless --frames 60 --data-dir " + data.path().string() + " --cache-dir " +
                          cache.path().string()),
              0);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "logs" / "riffline.log"));
    // SaveData is one store for the whole process, so it is opened on the folder the child has
    // finished with and closed again at the end for the tests that follow.
    SaveData::Open(data.path());
    // The fallbacks false here and 0 in the next check differ from the expected values, so a
    // missing key fails instead of passing by its default.
    EXPECT_TRUE(SaveData::Store().LoadBool("FIRST_INIT", false));
    EXPECT_EQ(SaveData::Store().LoadFloat("SETTING_NOTE_SPEED", 0), 3.0f);
    SaveData::Close();
}

TEST(CommandLineTest, AutoplayOptionsAreReadAndCheckedTogether) {
    // "-20" begins with a dash like an option, but it must be taken as the value of
    // --press-offset-ms.
    auto cl = CommandLine::Parse({"--headless", "--autoplay", "--chart", "c.json", "--audio-seconds", "12.5",
                                  "--press-offset-ms", "-20", "--note-speed", "2.5", "--fps", "30",
                                  "--difficulty", "6"});
    ASSERT_TRUE(cl) << cl.error().message;
    EXPECT_TRUE(cl->autoplay);
    EXPECT_EQ(cl->chartFile, "c.json");
    // 12.5 and 2.5 have exact binary forms, so comparing for equality needs no tolerance.
    EXPECT_EQ(cl->audioSeconds, 12.5);
    EXPECT_EQ(cl->pressOffsetMs, -20);
    EXPECT_EQ(cl->noteSpeed, 2.5);
    EXPECT_EQ(cl->difficulty, 6);

    // Rows carry the options that the other rules ask for, so that the rule under test is the one
    // that answers. --note-speed 0, for example, comes with --headless, --autoplay and a chart;
    // without them a different message could come first.
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--autoplay", "--chart", "c.json"}, "--autoplay runs only with --headless"},
        {{"--headless", "--autoplay"}, "--autoplay needs either --chart FILE or --track ID"},
        {{"--headless", "--autoplay", "--chart", "c.json", "--track", "t"},
         "either --chart FILE or --track ID"},
        {{"--window", "wide"}, "size like 1280x720"},
        {{"--offline", "--server", "http://127.0.0.1:1"}, "--offline goes with"},
        {{"--screenshot-at", "3"}, "goes with --screenshot FILE"},
        {{"--headless", "--chart", "c.json"}, "go with --autoplay"},
        {{"--headless", "--autoplay", "--chart", "c", "--note-speed", "0"}, "--note-speed needs"},
        {{"--headless", "--autoplay", "--chart", "c", "--audio-seconds", "-1"}, "--audio-seconds needs"},
        {{"--headless", "--autoplay", "--chart", "c", "--press-offset-ms", "soon"},
         "--press-offset-ms needs"},
        {{"--replay", "r.rfr"}, "--replay runs only with --headless"},
        {{"--headless", "--replay", "r.rfr", "--autoplay", "--chart", "c"}, "does not go with --autoplay"},
        {{"--headless", "--replay", "r.rfr", "--chart", "c", "--track", "t"},
         "either --chart FILE or --track ID"},
        {{"--headless", "--replay", "r.rfr", "--press-jitter-ms", "5"}, "do not go with --replay"},
        {{"--headless", "--chart", "c", "--save-replay", "r.rfr"}, "go with --autoplay"},
    };
    for (const auto& [args, message] : bad) {
        auto refused = CommandLine::Parse(args);
        ASSERT_FALSE(refused) << message;
        EXPECT_EQ(refused.error().code, engine::ErrorCode::InvalidArgument);
        EXPECT_NE(refused.error().message.find(message), std::string::npos) << refused.error().message;
    }
}

TEST(CommandLineTest, PracticeOptionsMakeOneSetupAndAreChecked) {
    auto cl = CommandLine::Parse({"--track", "t", "--rate", "0.75", "--loop", "12.5:20", "--passes", "3"});
    ASSERT_TRUE(cl) << cl.error().message;
    ASSERT_TRUE(cl->practice);
    EXPECT_EQ(cl->practice->rate, 0.75);
    EXPECT_EQ(cl->practice->startSeconds, 12.5) << "a loop starts the play at its beginning";
    EXPECT_EQ(cl->practice->loopStartSeconds, 12.5);
    EXPECT_EQ(cl->practice->loopEndSeconds, 20.0);
    EXPECT_EQ(cl->practice->passes, 3);
    // An explicit --start-at wins over the loop's beginning as long as it lies within the section:
    // 15 is inside 12:20 and is kept, while 30 is refused in the table below.
    cl = CommandLine::Parse({"--track", "t", "--start-at", "15", "--loop", "12:20"});
    ASSERT_TRUE(cl) << cl.error().message;
    EXPECT_EQ(cl->practice->startSeconds, 15);
    // The empty value is what keeps a play plain; a practice at the normal rate is still a
    // practice.
    EXPECT_FALSE(CommandLine::Parse({"--track", "t"})->practice) << "no practice unless asked";

    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--track", "t", "--rate", "2"}, "between 0.5 and 1.5"},
        {{"--track", "t", "--rate", "fast"}, "--rate needs a number"},
        {{"--track", "t", "--start-at", "-1"}, "0 s or more"},
        {{"--track", "t", "--loop", "20:12"}, "end after it begins"},
        {{"--track", "t", "--loop", "12"}, "--loop needs a section A:B"},
        {{"--track", "t", "--start-at", "30", "--loop", "12:20"}, "inside the loop"},
        {{"--track", "t", "--passes", "2"}, "--passes goes with --loop"},
        {{"--track", "t", "--loop", "1:2", "--passes", "0"}, "whole number of 1 or more"},
        {{"--rate", "0.75"}, "go with --track ID or --chart FILE"},
        {{"--headless", "--replay", "r.replay", "--rate", "0.75"}, "do not go with --replay"},
        {{"--headless", "--autoplay", "--chart", "c", "--rate", "0.75", "--save-replay", "r"},
         "--save-replay does not go"},
    };
    for (const auto& [args, message] : bad) {
        auto refused = CommandLine::Parse(args);
        ASSERT_FALSE(refused) << message;
        EXPECT_NE(refused.error().message.find(message), std::string::npos) << refused.error().message;
    }
}

TEST(CommandLineTest, AutoplayPrintsTheResultOfTheChartAsJsonOrFailsWithAMessage) {
    testsupport::TempFolder data;
    // The cache goes inside the data folder, so one temporary folder serves the whole test.
    const std::string folders =
        " --data-dir " + data.path().string() + " --cache-dir " + (data.path() / "cache").string();
    const std::string chart = std::string(RIFFLINE_SOURCE_DIR) + "/assets/charts/debug_track.json";
    const std::string out = (data.path() / "out.json").string();
    // Standard output alone goes to the file and standard error is dropped, so that log lines
    // cannot mix with the JSON.
    const std::string command = std::string(RIFFLINE_BINARY_DIR) +
                                "/riffline --headless --autoplay --fps 30 --chart " + chart + folders + " >" +
                                out + " 2>/dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::ifstream in(out);
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match only at index 0, which makes this a "starts with" check. A
    // longest streak of 79 equals the 79 perfect notes checked next, so the streak was never
    // broken.
    EXPECT_EQ(json.rfind("{\"fair\":0,\"good\":0,\"maxStreak\":79,\"missed\":0,\"offsets\":[", 0), 0u)
        << json;
    EXPECT_NE(json.find("\"perfect\":79"), std::string::npos);

    const std::string broken = (data.path() / "broken.json").string();
    // The unnamed stream closes at the end of this statement, which puts the text on disk before
    // the game reads it. The text is valid JSON whose notes are a number instead of a list, so it
    // gets past a JSON parser and must fail as a chart.
    std::ofstream(broken) << "{\"notes\": 3}";
    EXPECT_EQ(RunRiffline("--headless --autoplay --chart " + broken + folders), 1);
    EXPECT_EQ(
        RunRiffline("--headless --autoplay --chart " + (data.path() / "absent.json").string() + folders), 1);

    // A practice run: the notes of two passes of the section, all perfect.
    const std::string looped = std::string(RIFFLINE_BINARY_DIR) + "/riffline --headless --autoplay --chart " +
                               chart + " --rate 0.75 --loop 2:4 --passes 2" + folders + " >" + out +
                               " 2>/dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(looped.c_str())), 0);
    std::ifstream practiced(out);
    const auto result = nlohmann::json::parse(practiced);
    // The expected count is worked out from the chart itself, so editing the chart's notes does
    // not break this check.
    auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromText(ReadFile(chart));
    ASSERT_TRUE(parsed);
    int inSection = 0;
    // The section is half open: a note at 2 s counts and one at 4 s does not. Each comparison adds
    // 0 or 1.
    for (const auto& note : (*parsed)->notes) inSection += note.offsetSeconds >= 2 && note.offsetSeconds < 4;
    // With no notes in the section the check below would compare 0 with 0 and prove nothing.
    ASSERT_GT(inSection, 0);
    EXPECT_EQ(result["perfect"], 2 * inSection);
    EXPECT_EQ(result["missed"], 0);
}

TEST(CommandLineTest, ARecordedPlayPlaysBackToTheSameJsonAndAReplayOfAnotherChartFailsWithAMessage) {
    testsupport::TempFolder data;
    const std::string folders =
        " --data-dir " + data.path().string() + " --cache-dir " + (data.path() / "cache").string();
    const std::string charts = std::string(RIFFLINE_SOURCE_DIR) + "/assets/charts/";
    const std::string replay = (data.path() / "play.rfr").string();
    // Gives back the exit code and the text of both output streams, because the refusal's message
    // is looked for in that text. Each call names its own file, so one run does not overwrite
    // another's.
    auto run = [&](const std::string& args, const std::string& out) {
        const std::string command = std::string(RIFFLINE_BINARY_DIR) + "/riffline --headless " + args +
                                    folders + " >" + (data.path() / out).string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(data.path() / out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text);
    };
    // The jitter moves presses off the note times, so a playback that merely hit each note
    // perfectly would give different JSON.
    const auto recorded = run(
        "--autoplay --press-jitter-ms 60 --chart " + charts + "debug_track.json" + " --save-replay " + replay,
        "recorded.json");
    ASSERT_EQ(recorded.first, 0) << recorded.second;
    const auto played =
        run("--replay " + replay + " --fps 144 --chart " + charts + "debug_track.json", "played.json");
    EXPECT_EQ(played.first, 0) << played.second;
    // Compares the whole text although playback ran at --fps 144 and the recording did not ask for
    // a rate: the result must not depend on the frame rate.
    EXPECT_EQ(played.second, recorded.second);
    const auto refused = run("--replay " + replay + " --chart " + charts + "sample_riff.json", "refused.txt");
    EXPECT_EQ(refused.first, 1);
    EXPECT_NE(refused.second.find("recorded on another chart"), std::string::npos) << refused.second;
}

}  // namespace
