// The guitar-song importer: .chart and notes.mid read to the same notes, song folders turned into
// playable tracks, and broken songs refused without leaving anything behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ChartFileReader.h"
#include "Files.h"
#include "MidiSongReader.h"
#include "OggVorbisWriter.h"
#include "RifflineBuildPaths.h"
#include "SongImporter.h"
#include "support/TempFolder.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Two tempo changes (120 -> 180 -> 90 BPM), a time-signature change, taps, a chord, sustains (one across
// a tempo change, one too short to hold), forced and tap markers, an open strum and a star-power phrase.
const char* kChart = R"([Song]
{
  Name = "Test Riff"
  Resolution = 192
  Offset = 0
}
[SyncTrack]
{
  0 = TS 4
  0 = B 120000
  1536 = B 180000
  2304 = TS 3
  3072 = B 90000
}
[Events]
{
  0 = E "section Intro"
}
[ExpertSingle]
{
  768 = N 0 0
  768 = S 2 768
  960 = N 1 0
  960 = N 3 0
  1152 = N 2 384
  1152 = N 5 0
  1440 = N 3 192
  1920 = N 4 0
  1920 = N 6 0
  2304 = N 0 20
  3072 = N 7 0
  3264 = N 1 192
}
[HardSingle]
{
  768 = N 0 0
  1152 = N 2 0
}
[ExpertDrums]
{
  0 = N 9 0
}
)";

struct Expected {
    double seconds;
    int lane;
    double holdSeconds;  // 0 for a tap
};

// Times worked out by hand from the tempo map (a tick at 120 BPM is 0.5/192 s).
const std::vector<Expected> kExpertNotes = {
    {2.0, 0, 0},      {2.5, 1, 0},      {2.5, 3, 0},      {3.0, 2, 1.0},          {3.75, 3, 0.5 - 1.0 / 12},
    {14.0 / 3, 4, 0}, {16.0 / 3, 0, 0}, {20.0 / 3, 2, 0}, {22.0 / 3, 1, 2.0 / 3},
};

void ExpectNotes(const std::vector<ChartNote>& notes, const std::vector<Expected>& expected) {
    ASSERT_EQ(notes.size(), expected.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_NEAR(notes[i].offsetSeconds, expected[i].seconds, 0.001);
        EXPECT_EQ(notes[i].lane, expected[i].lane);
        EXPECT_EQ(notes[i].isLong, expected[i].holdSeconds > 0);
        EXPECT_NEAR(notes[i].longNoteDuration, expected[i].holdSeconds, 0.001);
    }
}

// A small MIDI writer for the same song: a conductor track and a PART GUITAR track.
class MidiWriter {
public:
    void Event(int64_t tick, std::vector<uint8_t> bytes) { events_.push_back({tick, std::move(bytes)}); }
    void Note(int64_t tick, int key, int64_t length) {
        Event(tick, {0x90, static_cast<uint8_t>(key), 100});
        Event(tick + length, {0x80, static_cast<uint8_t>(key), 0});
    }
    std::string Track() {
        std::stable_sort(events_.begin(), events_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string body;
        int64_t at = 0;
        for (const auto& [tick, bytes] : events_) {
            Quantity(body, static_cast<uint32_t>(tick - at));
            at = tick;
            body.append(bytes.begin(), bytes.end());
        }
        body += std::string("\x00\xFF\x2F\x00", 4);
        events_.clear();
        return "MTrk" + BigEndian(static_cast<uint32_t>(body.size()), 4) + body;
    }
    static std::string BigEndian(uint32_t value, int bytes) {
        std::string out;
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return out;
    }

private:
    static void Quantity(std::string& out, uint32_t value) {
        std::string bytes(1, static_cast<char>(value & 0x7F));
        while (value >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
        out += bytes;
    }
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> events_;
};

void Tempo(MidiWriter& w, int64_t tick, uint32_t microsPerBeat) {
    w.Event(tick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsPerBeat >> 16),
                   static_cast<uint8_t>(microsPerBeat >> 8), static_cast<uint8_t>(microsPerBeat)});
}

// kChart's guitar without the open strum and the markers, which the MIDI layout writes differently.
std::string SameSongAsMidi() {
    MidiWriter w;
    Tempo(w, 0, 500000);
    w.Event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
    Tempo(w, 1536, 333333);
    w.Event(2304, {0xFF, 0x58, 0x04, 3, 2, 24, 8});
    Tempo(w, 3072, 666667);
    const std::string conductor = w.Track();
    w.Event(0, {0xFF, 0x03, 11, 'P', 'A', 'R', 'T', ' ', 'G', 'U', 'I', 'T', 'A', 'R'});
    const int expert = 96, hard = 84;
    w.Note(768, 116, 768);
    for (auto [tick, fret, length] : std::vector<std::tuple<int64_t, int, int64_t>>{{768, 0, 12},
                                                                                    {960, 1, 12},
                                                                                    {960, 3, 12},
                                                                                    {1152, 2, 384},
                                                                                    {1440, 3, 192},
                                                                                    {1920, 4, 12},
                                                                                    {2304, 0, 20},
                                                                                    {3264, 1, 192}})
        w.Note(tick, expert + fret, length);
    w.Note(768, hard + 0, 12);
    w.Note(1152, hard + 2, 12);
    const std::string guitar = w.Track();
    return "MThd" + MidiWriter::BigEndian(6, 4) + MidiWriter::BigEndian(1, 2) + MidiWriter::BigEndian(2, 2) +
           MidiWriter::BigEndian(192, 2) + conductor + guitar;
}

TEST(SongImportTest, ChartTicksBecomeSecondsThroughEveryTempoChange) {
    std::string error;
    auto song = ReadChartFile(kChart, &error);
    ASSERT_TRUE(song) << error;
    EXPECT_EQ(song->chart.signatures.size(), 2u);
    ASSERT_EQ(song->chart.parts.size(), 2u) << "drums are not a guitar part";
    ExpectNotes(NotesOfPart(song->chart, song->chart.parts.at("expert")), kExpertNotes);
    ExpectNotes(NotesOfPart(song->chart, song->chart.parts.at("hard")), {{2.0, 0, 0}, {3.0, 2, 0}});
    auto sections = SpecialSectionsOfPart(song->chart, song->chart.parts.at("expert"));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_NEAR(sections[0].startSeconds, 2.0, 1e-9);
    EXPECT_NEAR(sections[0].endSeconds, 4.0, 1e-9);
}

TEST(SongImportTest, TheSameSongAsMidiGivesTheSameNotes) {
    std::string error;
    auto midi = ReadMidiSong(SameSongAsMidi(), &error);
    ASSERT_TRUE(midi) << error;
    std::vector<Expected> withoutOpenStrum = kExpertNotes;
    withoutOpenStrum.erase(withoutOpenStrum.begin() + 7);
    ExpectNotes(NotesOfPart(*midi, midi->parts.at("expert")), withoutOpenStrum);
    ExpectNotes(NotesOfPart(*midi, midi->parts.at("hard")), {{2.0, 0, 0}, {3.0, 2, 0}});
    EXPECT_EQ(SpecialSectionsOfPart(*midi, midi->parts.at("expert")).size(), 1u);
}

TEST(SongImportTest, UnreadableChartsAreRefusedWithTheirReason) {
    const std::string sync = "[SyncTrack]\n{\n0 = B 120000\n}\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {sync + "[ExpertSingle]\n{\n0 = N 8 0\n}\n", "more than five lanes"},
        {sync + "[ExpertSingle]\n{\n0 = N 1 0\n", "not closed"},
        {"[ExpertSingle]\n{\n0 = N 1 0\n}\n", "no [SyncTrack]"},
        {sync + "[ExpertSingle]\n{\nx = N 1 0\n}\n", "tick"},
        {sync + "[SyncTrack]\n{\n0 = B 0\n}\n", "tempo"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ReadChartFile(text, &error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(ReadMidiSong("MThd", &error));
    const std::string noGuitar = "MThd" + MidiWriter::BigEndian(6, 4) + MidiWriter::BigEndian(1, 2) +
                                 MidiWriter::BigEndian(1, 2) + MidiWriter::BigEndian(192, 2) +
                                 MidiWriter().Track();
    EXPECT_FALSE(ReadMidiSong(noGuitar, &error));
    EXPECT_NE(error.find("no guitar part"), std::string::npos) << error;
}

std::string Tone(double seconds, double hz) {
    Pcm pcm;
    pcm.sampleRate = 48000;
    for (int i = 0; i < static_cast<int>(seconds * pcm.sampleRate); ++i) {
        const float s = 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * i / pcm.sampleRate));
        pcm.interleaved.push_back(s);
        pcm.interleaved.push_back(s);
    }
    return EncodeOggVorbis(pcm, 0.1f);
}

void WriteSong(const fs::path& dir, const std::string& chart, bool withAudio = true) {
    ASSERT_TRUE(WriteFile(dir / "song.ini",
                          "[song]\r\nname = Test Riff\r\nartist = The Testers\r\ngenre = Thrash Metal\r\n"
                          "delay = 0\r\npreview_start_time = 2000\r\n"));
    ASSERT_TRUE(WriteFile(dir / "notes.chart", chart));
    if (withAudio) {
        ASSERT_TRUE(WriteFile(dir / "song.ogg", Tone(10, 220)));
        ASSERT_TRUE(WriteFile(dir / "guitar.ogg", Tone(9, 330)));
    }
}

nlohmann::json ReadJson(const fs::path& file) {
    return nlohmann::json::parse(ReadFile(file).value_or("null"));
}

TEST(SongImportTest, ASongFolderBecomesOnePlayableTrackPerDifficulty) {
    testsupport::TempFolder tmp;
    WriteSong(tmp.path() / "songs" / "Test Riff", kChart);
    const fs::path out = tmp.path() / "user-content";
    SongImportOptions options{
        {tmp.path() / "songs"}, "", out, fs::path(RIFFLINE_SOURCE_DIR) / "assets" / "content"};
    ASSERT_EQ(RunSongImport(options), 0);

    const fs::path expert = out / "tracks" / "test_riff_expert";
    const nlohmann::json record = ReadJson(expert / "track.json");
    EXPECT_EQ(record["title"], "Test Riff (Expert)");
    EXPECT_EQ(record["artist"], "The Testers");
    EXPECT_EQ(record["world"], "world_thrash_metal");
    const nlohmann::json chart = ReadJson(expert / "chart.json");
    ASSERT_EQ(chart["notes"].size(), kExpertNotes.size());
    EXPECT_EQ(chart["specialSections"].size(), 1u);
    EXPECT_TRUE(fs::exists(out / "tracks" / "test_riff_hard" / "audio.ogg"));
    EXPECT_TRUE(ReadJson(out / "catalog.json").is_object());

    // The imported chart plays: a perfect bot hits every note perfect.
    const fs::path result = tmp.path() / "result.json";
    const std::string command =
        std::string(RIFFLINE_BINARY_DIR) + "/riffline --headless --autoplay --fps 60 --chart " +
        (expert / "chart.json").string() + " --data-dir " + (tmp.path() / "data").string() + " --cache-dir " +
        (tmp.path() / "cache").string() + " >" + result.string() + " 2>/dev/null";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    const nlohmann::json played = ReadJson(result);
    EXPECT_EQ(played["perfect"], kExpertNotes.size()) << played.dump();
    EXPECT_EQ(played["missed"], 0);
}

TEST(SongImportTest, ABatchGoesOnPastABrokenSongAndLeavesNothingOfIt) {
    testsupport::TempFolder tmp;
    const fs::path songs = tmp.path() / "library";
    WriteSong(songs / "a" / "First", kChart);
    WriteSong(songs / "b" / "Broken", kChart, /*withAudio=*/false);
    WriteSong(songs / "c" / "Third",
              std::string(kChart).replace(std::string(kChart).find("Test Riff"), 9, "Other"));
    ASSERT_TRUE(WriteFile(songs / "c" / "Third" / "song.ini", "[song]\nname = Third Song\nartist = X\n"));
    const fs::path out = tmp.path() / "user-content";
    SongImportOptions options{{songs}, "", out, fs::path(RIFFLINE_SOURCE_DIR) / "assets" / "content"};

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunSongImport(options), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Broken: audio missing"), std::string::npos) << log;
    EXPECT_NE(log.find("imported 2 of 3 songs"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(out / "tracks" / "test_riff_expert" / "track.json"));
    EXPECT_TRUE(fs::exists(out / "tracks" / "third_song_expert" / "track.json"));
    EXPECT_EQ(ReadJson(out / "tracks" / "third_song_expert" / "track.json")["world"], "world_heavy_metal");
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(out))
        entries += e.path().filename().string().rfind(".importing", 0) == 0;
    EXPECT_EQ(entries, 0u) << "a refused song leaves no staging folder";
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "tracks"), fs::directory_iterator()), 4);
}

TEST(SongImportTest, DensityGivesTheDifficultyAndGenresTheWorld) {
    auto notesEvery = [](double gap, int count) {
        std::vector<ChartNote> notes;
        for (int i = 0; i < count; ++i) notes.push_back({i * gap, i % 5, false, 0});
        return notes;
    };
    EXPECT_EQ(DifficultyFromDensity(notesEvery(1.0, 60)), 1);
    EXPECT_EQ(DifficultyFromDensity(notesEvery(0.125, 400)), 10);
    EXPECT_LT(DifficultyFromDensity(notesEvery(0.5, 100)), DifficultyFromDensity(notesEvery(0.25, 200)));
    EXPECT_EQ(WorldOfGenre("Melodic Death Metal"), "melodeath");
    EXPECT_EQ(WorldOfGenre("THRASH"), "thrash_metal");
    EXPECT_EQ(WorldOfGenre("Rock"), "heavy_metal");
}

}  // namespace
}  // namespace content
