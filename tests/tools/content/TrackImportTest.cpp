// Charts made from a player's own audio: the tempo is estimated, and lanes follow the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "Files.h"
#include "OggVorbisWriter.h"
#include "RifflineBuildPaths.h"
#include "TrackImporter.h"
#include "support/TempFolder.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Short decaying bursts at `hz` every `gapSeconds`; `brightEvery` > 0 makes every n-th burst a bright one.
std::string Clicks(double seconds, double gapSeconds, double hz, int brightEvery = 0) {
    Pcm pcm;
    pcm.interleaved.assign(static_cast<size_t>(seconds * pcm.sampleRate) * 2, 0.0f);
    int n = 0;
    for (double t = 0.5; t < seconds - 0.5; t += gapSeconds, ++n) {
        const double f = brightEvery > 0 && n % brightEvery == 0 ? 4000.0 : hz;
        const auto at = static_cast<size_t>(t * pcm.sampleRate);
        for (size_t i = 0; i < 4000; ++i) {
            const float s =
                0.6f * static_cast<float>(std::exp(-static_cast<double>(i) / 600.0) *
                                          std::sin(2 * M_PI * f * static_cast<double>(i) / pcm.sampleRate));
            pcm.interleaved[(at + i) * 2] += s;
            pcm.interleaved[(at + i) * 2 + 1] += s;
        }
    }
    return EncodeOggVorbis(pcm, 0.3f);
}

nlohmann::json Import(const fs::path& folder, const std::string& audio, int difficulty) {
    const fs::path file = folder / "song.ogg";
    EXPECT_TRUE(WriteFile(file, audio));
    ImportOptions options;
    options.audioFile = file;
    options.worldId = "free";
    options.title = "Clicks";
    options.artist = "Me";
    options.difficulty = difficulty;
    options.outFolder = folder / "user";
    options.sourceFolder = fs::path(RIFFLINE_SOURCE_DIR) / "assets" / "content";
    EXPECT_EQ(RunImport(options), 0);
    return nlohmann::json::parse(
        ReadFile(folder / "user" / "tracks" / "clicks" / "chart.json").value_or("null"));
}

TEST(TrackImportTest, AClickTrackGivesItsTempoAndAChartOverAllFiveLanes) {
    testsupport::TempFolder tmp;
    const nlohmann::json chart = Import(tmp.path(), Clicks(30, 0.5, 1000), 5);
    EXPECT_NEAR(chart["bpm"].get<int>(), 120, 1);
    std::set<int> lanes;
    for (const auto& note : chart["notes"]) lanes.insert(note["lane"].get<int>());
    EXPECT_EQ(lanes.size(), 5u);
}

TEST(TrackImportTest, BrightSoundsGoHigherThanDullOnesAndNoLaneIsHitThreeTimesQuickly) {
    testsupport::TempFolder tmp;
    const nlohmann::json chart = Import(tmp.path(), Clicks(30, 0.25, 150, 2), 10);
    ASSERT_GT(chart["notes"].size(), 40u);
    double brightLanes = 0, dullLanes = 0;
    int bright = 0, dull = 0, run = 1;
    for (size_t i = 0; i < chart["notes"].size(); ++i) {
        const auto& note = chart["notes"][i];
        const double t = note["offsetSeconds"].get<double>();
        const int n = static_cast<int>(std::lround((t - 0.5) / 0.25));
        (n % 2 == 0 ? brightLanes : dullLanes) += note["lane"].get<int>();
        ++(n % 2 == 0 ? bright : dull);
        if (i > 0) {
            const auto& before = chart["notes"][i - 1];
            const bool repeats =
                before["lane"] == note["lane"] && t - before["offsetSeconds"].get<double>() < 0.3;
            run = repeats ? run + 1 : 1;
            EXPECT_LE(run, 2) << "at " << t;
        }
    }
    ASSERT_GT(bright, 0);
    ASSERT_GT(dull, 0);
    EXPECT_GT(brightLanes / bright, dullLanes / dull + 1.0);
}

}  // namespace
}  // namespace content
