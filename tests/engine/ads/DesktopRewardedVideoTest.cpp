// The desktop's rewarded video on the headless clock: it plays its own riff and counts down; watched to
// the end it answers Finished once, closed early Skipped, and without fill NotReady.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ads/DesktopRewardedVideo.h"
#include "engine/ads/RewardedVideoPlayer.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

class DesktopRewardedVideoTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void StepSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) runtime.Step(1.0 / 60);
    }
    RewardedVideoService::Completion Record() {
        return [this](AdShowResult r) { results.push_back(r); };
    }

    Runtime runtime;
    DesktopRewardedVideo ads{{3.0, true}};
    std::vector<AdShowResult> results;
};

TEST_F(DesktopRewardedVideoTest, WatchedToTheEndItAnswersFinishedOnce) {
    ASSERT_TRUE(ads.IsReady("GemRequest"));
    ads.Show("GemRequest", Record());
    RewardedVideoPlayer* video = ads.Playing();
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(ads.IsReady("GemRequest")) << "one video at a time";
    EXPECT_EQ(video->countdownText->text, "Reward in 3");
    ASSERT_TRUE(video->sound);
    EXPECT_NEAR(video->sound->clip()->length(), 3.0, 0.01);
    StepSeconds(1.5);
    ASSERT_EQ(ads.Playing(), video);
    EXPECT_EQ(video->countdownText->text, "Reward in 2");
    EXPECT_TRUE(results.empty());
    StepSeconds(2.0);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Finished});
    EXPECT_EQ(ads.Playing(), nullptr) << "the video is gone";
    EXPECT_TRUE(ads.IsReady("GemRequest"));
}

TEST_F(DesktopRewardedVideoTest, ClosedEarlyItAnswersSkipped) {
    ads.Show("GemRequest", Record());
    StepSeconds(1.0);
    ads.Playing()->closeButton->onClick.Invoke();
    if (ads.Playing()) ads.Playing()->closeButton->onClick.Invoke();  // a second click is too late
    StepSeconds(3.0);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::Skipped});
}

TEST_F(DesktopRewardedVideoTest, WithoutFillNoVideoIsAvailable) {
    ads.SetAvailable(false);
    EXPECT_FALSE(ads.IsReady("GemRequest"));
    ads.Show("GemRequest", Record());
    EXPECT_EQ(ads.Playing(), nullptr);
    StepSeconds(0.1);
    EXPECT_EQ(results, std::vector<AdShowResult>{AdShowResult::NotReady});
}

TEST(RewardedVideoRiffTest, TheRiffIsAudibleAndNeverClips) {
    auto clip = RewardedVideoPlayer::MakeRiff(2.0);
    std::vector<float> frames(static_cast<std::size_t>(clip->samples()) * 2);
    clip->ReadFrames(0, frames.data(), static_cast<int>(clip->samples()));
    float peak = 0;
    for (float s : frames) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_FLOAT_EQ(frames[0], 0.0f) << "it starts from silence";
}

}  // namespace
