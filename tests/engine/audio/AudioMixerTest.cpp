#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace {

// A clip whose left channel is `left` and right channel is `right` throughout.
std::shared_ptr<const AudioClip> Constant(float left, float right, int frames, int rate = 48000) {
    std::vector<float> data;
    for (int i = 0; i < frames; ++i) {
        data.push_back(left);
        data.push_back(right);
    }
    return AudioClip::Create("constant", rate, 2, std::move(data));
}

struct GainCase {
    const char* name;
    const char* group;
    float masterDb, musicDb, sfxDb;
    float expectedGain;
};

class AudioMixerGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(AudioMixerGainTest, GroupLevelsInDecibelsScaleTheOutput) {
    const GainCase& c = GetParam();
    AudioMixer mixer(48000);
    ASSERT_TRUE(mixer.SetFloat("SETTING_MASTER_VOLUME", c.masterDb));
    ASSERT_TRUE(mixer.SetFloat("SETTING_MUSIC_VOLUME", c.musicDb));
    ASSERT_TRUE(mixer.SetFloat("SETTING_SFX_VOLUME", c.sfxDb));
    auto clip = Constant(0.5f, -0.25f, 4800);
    int voice = mixer.AcquireVoice();
    mixer.Play(voice, clip.get(), 0, 1, false, mixer.FindGroup(c.group));
    std::vector<float> out(2 * 1000);
    mixer.Mix(out.data(), 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NEAR(out[2 * i], 0.5f * c.expectedGain, 1e-6);
        ASSERT_NEAR(out[2 * i + 1], -0.25f * c.expectedGain, 1e-6);
    }
}

std::string GainName(const ::testing::TestParamInfo<GainCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, AudioMixerGainTest,
    ::testing::Values(GainCase{"Unity", "Music", 0, 0, 0, 1.0f},
                      GainCase{"MusicMinus6", "Music", 0, -6, 0, std::pow(10.0f, -6.0f / 20)},
                      GainCase{"MasterAndMusicAdd", "Music", -6, -6, 0, std::pow(10.0f, -12.0f / 20)},
                      GainCase{"SfxUnaffectedByMusic", "SFX", 0, -20, 0, 1.0f},
                      GainCase{"PlusSixBoosts", "SFX", 0, 0, 6, std::pow(10.0f, 6.0f / 20)},
                      GainCase{"MasterAtFloorMutes", "SFX", -80, 0, 0, 0.0f},
                      GainCase{"UnknownGroupGoesToMaster", "Voices", -6, -40, -40,
                               std::pow(10.0f, -6.0f / 20)}),
    GainName);

TEST(AudioMixerTest, ExposedParametersReadBackAndUnknownOnesFail) {
    AudioMixer mixer;
    float dB = 1;
    EXPECT_TRUE(mixer.GetFloat("SETTING_MUSIC_VOLUME", dB));
    EXPECT_EQ(dB, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("SETTING_MUSIC_VOLUME", -12.5f));
    EXPECT_TRUE(mixer.GetFloat("SETTING_MUSIC_VOLUME", dB));
    EXPECT_EQ(dB, -12.5f);
    EXPECT_FALSE(mixer.SetFloat("Nope", 0));
    EXPECT_FALSE(mixer.GetFloat("Nope", dB));
}

TEST(AudioMixerTest, VoicesSumAndStopAtTheirEnd) {
    AudioMixer mixer(48000);
    auto a = Constant(0.25f, 0.25f, 300);
    auto b = Constant(0.5f, 0.5f, 1000);
    int va = mixer.AcquireVoice();
    int vb = mixer.AcquireVoice();
    mixer.Play(va, a.get(), 0, 1, false, AudioMixer::MASTER);
    mixer.Play(vb, b.get(), 0, 0.5f, false, AudioMixer::MASTER);
    std::vector<float> out(2 * 512);
    mixer.Mix(out.data(), 512);
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[2 * 299], 0.5f, 1e-6);
    EXPECT_NEAR(out[2 * 300], 0.25f, 1e-6) << "a has ended";
    EXPECT_TRUE(mixer.GetVoiceState(va).finished);
    EXPECT_FALSE(mixer.GetVoiceState(va).playing);
    EXPECT_EQ(mixer.GetVoiceState(va).positionFrames, 300.0);
    EXPECT_TRUE(mixer.GetVoiceState(vb).playing);
    EXPECT_EQ(mixer.GetVoiceState(vb).positionFrames, 512.0);
}

TEST(AudioMixerTest, MonoAndOtherRatesPlayOnBothChannelsAtTheirOwnSpeed) {
    AudioMixer mixer(48000);
    std::vector<float> ramp;
    for (int i = 0; i < 2400; ++i) ramp.push_back(static_cast<float>(i) / 2400);
    auto clip = AudioClip::Create("ramp", 24000, 1, std::move(ramp));  // 0.1 s
    int v = mixer.AcquireVoice();
    mixer.Play(v, clip.get(), 0, 1, false, AudioMixer::MASTER);
    std::vector<float> out(2 * 1000);
    mixer.Mix(out.data(), 1000);
    EXPECT_EQ(out[2 * 10], out[2 * 10 + 1]);
    // Output frame 10 is clip frame 5; frame 11 lies halfway between clip frames 5 and 6.
    EXPECT_NEAR(out[2 * 10], 5.0f / 2400, 1e-7);
    EXPECT_NEAR(out[2 * 11], 5.5f / 2400, 1e-7);
    EXPECT_DOUBLE_EQ(mixer.GetVoiceState(v).positionFrames, 500.0);
    std::vector<float> rest(2 * 4000);
    mixer.Mix(rest.data(), 4000);
    EXPECT_TRUE(mixer.GetVoiceState(v).finished);
}

TEST(AudioMixerTest, PausedVoicesAreSilentAndKeepTheirPlace) {
    AudioMixer mixer(48000);
    auto clip = Constant(1, 1, 48000);
    int v = mixer.AcquireVoice();
    mixer.Play(v, clip.get(), 0, 1, false, AudioMixer::MASTER);
    std::vector<float> out(2 * 256);
    mixer.Mix(out.data(), 256);
    mixer.SetPaused(v, true);
    mixer.Mix(out.data(), 256);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(mixer.GetVoiceState(v).positionFrames, 256.0);
    mixer.SetPaused(v, false);
    mixer.Mix(out.data(), 256);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(mixer.GetVoiceState(v).positionFrames, 512.0);
}

// The output frame of the first non-zero sample in `out`, counting from `first`; −1 if all silent.
int64_t FirstSound(const std::vector<float>& out, int64_t first) {
    for (size_t i = 0; i < out.size(); i += 2)
        if (out[i] != 0) return first + static_cast<int64_t>(i / 2);
    return -1;
}

TEST(AudioMixerScheduleTest, StartPauseAndResumeLandOnTheFramesReturned) {
    AudioMixer mixer(48000);
    auto clip = Constant(0.5f, 0.5f, 48000);
    const int v = mixer.AcquireVoice();
    std::vector<float> out(2 * 512);
    mixer.Mix(out.data(), 512, 10'000);  // the device's frames: 10,000 were handed before this buffer
    // A start in the past is heard from the next frame mixed; one in the future on its own frame.
    EXPECT_EQ(mixer.Play(v, clip.get(), 0, 1, false, AudioMixer::MASTER, 5), 10'512);
    EXPECT_EQ(mixer.Play(v, clip.get(), 0, 1, false, AudioMixer::MASTER, 10'700), 10'700);
    mixer.Mix(out.data(), 512, 10'512);
    EXPECT_EQ(FirstSound(out, 10'512), 10'700);
    EXPECT_EQ(mixer.GetVoiceState(v).positionFrames, 10'512 + 512 - 10'700);
    // Pause at frame 11,100, resume at 11,300: silent exactly in between, the clip continuing.
    EXPECT_EQ(mixer.SetPaused(v, true, 11'100), 11'100);
    EXPECT_EQ(mixer.SetPaused(v, true, 11'200), -1) << "already paused";
    EXPECT_EQ(mixer.SetPaused(v, false, 11'300), 11'300);
    mixer.Mix(out.data(), 512, 11'024);
    for (int64_t f = 11'024; f < 11'536; ++f) {
        const bool silent = f >= 11'100 && f < 11'300;
        ASSERT_EQ(out[static_cast<size_t>(2 * (f - 11'024))], silent ? 0.0f : 0.5f) << f;
    }
    EXPECT_EQ(mixer.GetVoiceState(v).positionFrames, 1024 - 200 - (10'700 - 10'512));
}

TEST(AudioMixerScheduleTest, APauseBeforeTheResumeIsMixedCallsTheResumeOff) {
    AudioMixer mixer(48000);
    auto clip = Constant(1, 1, 48000);
    const int v = mixer.AcquireVoice();
    mixer.Play(v, clip.get(), 0, 1, false, AudioMixer::MASTER);
    std::vector<float> out(2 * 256);
    mixer.Mix(out.data(), 256);
    const int64_t pausedAt = mixer.SetPaused(v, true);
    EXPECT_EQ(pausedAt, 256);
    mixer.Mix(out.data(), 256);
    EXPECT_EQ(mixer.SetPaused(v, false, 2000), 2000);
    EXPECT_EQ(mixer.SetPaused(v, true), pausedAt) << "the standing pause goes on";
    for (int i = 0; i < 10; ++i) {
        mixer.Mix(out.data(), 256);
        ASSERT_EQ(FirstSound(out, 0), -1);
    }
    EXPECT_EQ(mixer.GetVoiceState(v).positionFrames, 256.0);
}

TEST(AudioMixerScheduleTest, ADeviceCountingFromElsewhereKeepsTheScheduleDistance) {
    AudioMixer mixer(48000);
    auto clip = Constant(1, 1, 4800);
    const int v = mixer.AcquireVoice();
    std::vector<float> out(2 * 512);
    mixer.Mix(out.data(), 512, 90'000);
    EXPECT_EQ(mixer.Play(v, clip.get(), 0, 1, false, AudioMixer::MASTER, 90'600), 90'600);
    mixer.Mix(out.data(), 512, 0);  // another device, counting from 0: 88 frames after its first
    EXPECT_EQ(FirstSound(out, 0), 88);
}

TEST(AudioMixerLimiterTest, TheMasterBusNeverClipsAndLeavesHeadroomAlone) {
    AudioMixer mixer(48000);
    auto loud = Constant(0.9f, -0.8f, 48000);
    auto quiet = Constant(0.3f, 0.3f, 48000 * 4);
    const int a = mixer.AcquireVoice(), b = mixer.AcquireVoice();
    mixer.Play(a, quiet.get(), 0, 1, false, AudioMixer::MASTER);
    std::vector<float> out(2 * 4800);
    mixer.Mix(out.data(), 4800);
    for (float x : out) ASSERT_EQ(x, 0.3f) << "below the ceiling the mix is untouched";
    // 0.9 + 0.3 and a +6 dB music level: far over full scale, never out of [−1, 1].
    mixer.SetFloat("SETTING_MASTER_VOLUME", 6);
    mixer.Play(b, loud.get(), 0, 1, false, AudioMixer::MASTER);
    float peak = 0;
    for (int i = 0; i < 5; ++i) {
        mixer.Mix(out.data(), 4800);
        for (float x : out) peak = std::max(peak, std::abs(x));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.99f) << "limited, not muted";
    // The loud voice ends: the gain recovers and the quiet one is heard at its level again.
    mixer.Stop(b);
    mixer.SetFloat("SETTING_MASTER_VOLUME", 0);
    for (int i = 0; i < 10; ++i) mixer.Mix(out.data(), 4800);
    EXPECT_EQ(out.back(), 0.3f);
}

}  // namespace
