// The osu!mania importer: a 5-key beatmap set becomes tracks with every note at its time and lane; other
// key counts are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "Files.h"
#include "OggVorbisWriter.h"
#include "OsuImporter.h"
#include "RifflineBuildPaths.h"
#include "support/TempFolder.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Two uninherited timing points (120 then 160 BPM), an inherited one between, taps in every column,
// holds (one too short to hold) and a chord.
std::string Beatmap(int keys, const std::string& version) {
    return "\xEF\xBB\xBFosu file format v14\r\n\r\n[General]\r\nAudioFilename: audio.ogg\r\nAudioLeadIn: "
           "0\r\n"
           "PreviewTime: 2000\r\nMode: 3\r\n\r\n[Metadata]\r\nTitle:Night Rider\r\nTitleUnicode:Night "
           "Rider\r\n"
           "Artist:The Testers\r\nCreator:mapper\r\nVersion:" +
           version + "\r\n\r\n[Difficulty]\r\nHPDrainRate:7\r\nCircleSize:" + std::to_string(keys) +
           "\r\nOverallDifficulty:8\r\n\r\n[Events]\r\n//Background and Video "
           "events\r\n0,0,\"bg.png\",0,0\r\n\r\n"
           "[TimingPoints]\r\n0,500,4,2,0,100,1,0\r\n2000,-50,4,2,0,100,0,0\r\n4000,375,4,2,0,100,1,0\r\n\r\n"
           "[HitObjects]\r\n51,192,1000,1,0,0:0:0:0:\r\n153,192,1500,1,0,0:0:0:0:\r\n256,192,2000,128,0,2750:"
           "0:0:0:0:\r\n"
           "358,192,2500,1,0,0:0:0:0:\r\n460,192,3000,5,0,0:0:0:0:\r\n51,192,4000,1,0,0:0:0:0:\r\n"
           "460,192,4000,1,0,0:0:0:0:\r\n153,192,4375,128,0,4475:0:0:0:0:\r\n358,192,4750,128,0,5500:0:0:0:0:"
           "\r\n";
}

struct Expected {
    double seconds;
    int lane;
    double holdSeconds;
};
const std::vector<Expected> kNotes = {{1.0, 0, 0}, {1.5, 1, 0}, {2.0, 2, 0.75}, {2.5, 3, 0},    {3.0, 4, 0},
                                      {4.0, 0, 0}, {4.0, 4, 0}, {4.375, 1, 0},  {4.75, 3, 0.75}};

std::string Tone(double seconds) {
    Pcm pcm;
    for (int i = 0; i < static_cast<int>(seconds * pcm.sampleRate); ++i) {
        const float s = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / pcm.sampleRate));
        pcm.interleaved.push_back(s);
        pcm.interleaved.push_back(s);
    }
    return EncodeOggVorbis(pcm, 0.1f);
}

void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    int code = 0;
    zip_t* archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

nlohmann::json ReadJson(const fs::path& file) {
    return nlohmann::json::parse(ReadFile(file).value_or("null"));
}

TEST(OsuImportTest, FiveKeyHitObjectsBecomeNotesAtTheirTimesAndLanes) {
    std::string error;
    auto map = ReadOsuBeatmap(Beatmap(5, "Hard"), &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->keyCount, 5);
    EXPECT_EQ(map->backgroundFile, "bg.png");
    const auto notes = NotesOfBeatmap(*map);
    ASSERT_EQ(notes.size(), kNotes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_NEAR(notes[i].offsetSeconds, kNotes[i].seconds, 0.001);
        EXPECT_EQ(notes[i].lane, kNotes[i].lane);
        EXPECT_EQ(notes[i].isLong, kNotes[i].holdSeconds > 0);
        EXPECT_NEAR(notes[i].longNoteDuration, kNotes[i].holdSeconds, 0.001);
    }
    for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
             {"hello", "not an osu! beatmap"},
             {"osu file format v14\n[HitObjects]\n1,2,3,1,0\n", "key count"},
             {"osu file format v14\n[Difficulty]\nCircleSize:5\n[HitObjects]\n1,2,x,1,0\n",
              "must be numbers"},
             {"osu file format v14\n[Difficulty]\nCircleSize:5\n[HitObjects]\n1,2,300,128,0,100:0\n",
              "end time"}}) {
        EXPECT_FALSE(ReadOsuBeatmap(text, &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(OsuImportTest, ABeatmapSetImportsItsFiveKeyDifficultiesAndRefusesSevenKeys) {
    testsupport::TempFolder tmp;
    const fs::path set = tmp.path() / "night.osz";
    WriteZip(set, {{"Night Rider (mapper) [Hard].osu", Beatmap(5, "Hard")},
                   {"Night Rider (mapper) [7K].osu", Beatmap(7, "7K Insane")},
                   {"audio.ogg", Tone(7)}});
    const fs::path out = tmp.path() / "user-content";
    OsuImportOptions options{set, "power_metal", out, fs::path(RIFFLINE_SOURCE_DIR) / "assets" / "content"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunOsuImport(options), 1) << "a refused difficulty is reported in the exit code";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("a 7K beatmap; Riffline plays 5 keys only"), std::string::npos) << log;

    const fs::path track = out / "tracks" / "night_rider_hard";
    const nlohmann::json record = ReadJson(track / "track.json");
    EXPECT_EQ(record["title"], "Night Rider [Hard]");
    EXPECT_EQ(record["world"], "world_power_metal");
    EXPECT_EQ(ReadJson(track / "chart.json")["bpm"], 120);
    EXPECT_FALSE(fs::exists(out / "tracks" / "night_rider_7k_insane"));

    const fs::path result = tmp.path() / "result.json";
    const std::string command =
        std::string(RIFFLINE_BINARY_DIR) + "/riffline --headless --autoplay --fps 144 --chart " +
        (track / "chart.json").string() + " --data-dir " + (tmp.path() / "data").string() + " --cache-dir " +
        (tmp.path() / "cache").string() + " >" + result.string() + " 2>/dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    const nlohmann::json played = ReadJson(result);
    EXPECT_EQ(played["perfect"], kNotes.size()) << played.dump();

    // A set with no 5-key difficulty imports nothing.
    WriteZip(set, {{"a.osu", Beatmap(7, "7K")}, {"audio.ogg", Tone(7)}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunOsuImport({set, "heavy_metal", tmp.path() / "other", options.sourceFolder}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no 5-key osu!mania difficulty"),
              std::string::npos);
}

}  // namespace
}  // namespace content
