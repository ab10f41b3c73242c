#include <gtest/gtest.h>

#include <cmath>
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
    ASSERT_TRUE(mixer.SetFloat("MasterVolume", c.masterDb));
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", c.musicDb));
    ASSERT_TRUE(mixer.SetFloat("SFXVolume", c.sfxDb));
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
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", dB));
    EXPECT_EQ(dB, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -12.5f));
    EXPECT_TRUE(mixer.GetFloat("MusicVolume", dB));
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

}  // namespace
