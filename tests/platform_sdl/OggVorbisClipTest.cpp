// Ogg Vorbis clips: a file made from a known WAV decodes back to its tones; short sounds are decoded
// whole, long ones streamed, and a stream read the way the mixer reads it (forward, with overlap, or
// after a jump) gives the same frames as the whole decode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/OggVorbisClip.h"
#include "engine/audio/OggVorbisStream.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

// The WAV header, the expected clip rate and the test mixer share this rate, so a clip plays
// without resampling and one mixed frame moves it on by one frame.
constexpr int RATE = 48000;

// A 16-bit stereo WAV: 440 Hz at half scale on the left, 880 Hz at quarter scale on the right.
void WriteWav(const std::filesystem::path& file, double seconds) {
    const auto frames = static_cast<uint32_t>(seconds * RATE);
    std::ofstream out(file, std::ios::binary);
    // Both helpers write the number's bytes as they lie in memory, which gives WAV's little-endian
    // fields on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 36 bytes of header and 4 bytes per frame, two channels
    // of 2 bytes each. One second gives 192000 bytes of data and 192036 here.
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    // A format chunk of 16 bytes: PCM, 2 channels, the rate, 192000 bytes a second, 4 bytes a
    // frame and 16 bits a sample. The last four must agree with each other.
    u32(16);
    u16(1);
    u16(2);
    u32(RATE);
    u32(RATE * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Going through int16_t first keeps the two's complement bits of negative samples. Half
        // scale peaks near 16384, well clear of clipping.
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 440 * t)))));
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(0.25 * 32767 * std::sin(2 * M_PI * 880 * t)))));
    }
}

// Each test encodes its own file with sox and loads it through OggVorbisClip. Where sox is
// missing, SetUp skips the test before its body runs.
class OggVorbisClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        if (std::system("command -v sox > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "sox is needed to encode the test file";
    }
    // Encodes `seconds` of the test tones to Ogg Vorbis.
    std::filesystem::path MakeOgg(const std::string& name, double seconds) {
        const auto wav = folder.path() / (name + ".wav");
        const auto ogg = folder.path() / (name + ".ogg");
        WriteWav(wav, seconds);
        const std::string cmd = "sox -q '" + wav.string() + "' -C 6 '" + ogg.string() + "'";
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a path.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ogg;
    }
    // Belongs to the fixture, so it outlives the clips a test body opens, including a streamed
    // one.
    testsupport::TempFolder folder;
};

// Root mean square of one channel over frames [from, to). The samples are taken as interleaved
// stereo, and `to` must be greater than `from`, as the length is the divisor.
double Rms(const std::vector<float>& pcm, int channel, int64_t from, int64_t to) {
    double sum = 0;
    for (int64_t i = from; i < to; ++i)
        sum += pcm[static_cast<size_t>(i * 2 + channel)] * pcm[static_cast<size_t>(i * 2 + channel)];
    return std::sqrt(sum / static_cast<double>(to - from));
}

std::vector<float> ReadAll(const AudioClip& clip) {
    // samples() counts frames per channel, so the buffer needs that many times the channel count.
    std::vector<float> pcm(static_cast<size_t>(clip.samples() * clip.channels()));
    clip.ReadFrames(0, pcm.data(), static_cast<int>(clip.samples()));
    return pcm;
}

TEST_F(OggVorbisClipTest, AShortSoundDecodesWholeBackToItsTones) {
    auto clip = OggVorbisClip::Load(MakeOgg("hit", 1.0));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "hit");
    EXPECT_FALSE(clip->streaming());
    EXPECT_EQ(clip->frequency(), RATE);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(static_cast<double>(clip->samples()), RATE, 64);
    const std::vector<float> pcm = ReadAll(*clip);
    // Away from the edges: the tones' levels, and the left one's 880 zero crossings a second.
    EXPECT_NEAR(Rms(pcm, 0, 4800, 43200), 0.5 / std::sqrt(2.0), 0.02);
    // A sine's RMS is its peak over √2, so about 0.354 on the left and 0.177 here. Different
    // levels would reveal swapped channels.
    EXPECT_NEAR(Rms(pcm, 1, 4800, 43200), 0.25 / std::sqrt(2.0), 0.02);
    int crossings = 0;
    for (int64_t i = 4801; i < 43200; ++i)
        crossings += (pcm[static_cast<size_t>(i * 2)] >= 0) != (pcm[static_cast<size_t>((i - 1) * 2)] >= 0);
    // Frames 4800 to 43200 are 0.8 s, which gives 880 × 0.8 = 704 crossings.
    EXPECT_NEAR(crossings, 880 * 0.8, 4);
}

TEST_F(OggVorbisClipTest, LongMusicIsStreamedAndReadsLikeTheWholeDecode) {
    const auto file = MakeOgg("music", 12.0);
    auto streamed = OggVorbisClip::Load(file);
    // Forces the same file to be decoded whole, as the reference for each streamed read below.
    auto whole = OggVorbisClip::Load(file, AudioLoadType::DecompressOnLoad);
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(streamed->streaming());
    EXPECT_FALSE(whole->streaming());
    ASSERT_EQ(streamed->samples(), whole->samples());
    const std::vector<float> reference = ReadAll(*whole);

    // The mixer's way: blocks of 256 frames, each read with two frames more for interpolation.
    std::vector<float> block(258 * 2);
    for (int64_t start = 0; start + 258 < streamed->samples(); start += 256) {
        // Each read starts two frames before the end of the last one, so the stream has to give
        // those frames again without losing its place.
        streamed->ReadFrames(start, block.data(), 258);
        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_EQ(block[i], reference[static_cast<size_t>(start * 2) + i]) << "frame " << start + i / 2;
    }
    // Jumps (a restart, a seek) and reads past either end.
    struct Jump {
        int64_t start;
        int frames;
    };
    const Jump jumps[] = {
        {300000, 500}, {1000, 256}, {500000, 300}, {-100, 300}, {whole->samples() - 50, 200}};
    // From 300000 the second jump goes backwards. The read at -100 must give 100 silent frames and
    // then 200 real ones, and the last gives 50 real frames and then 150 of silence.
    for (const Jump& j : jumps) {
        std::vector<float> got(static_cast<size_t>(j.frames) * 2);
        streamed->ReadFrames(j.start, got.data(), j.frames);
        for (int i = 0; i < j.frames; ++i) {
            const int64_t f = j.start + i;
            const bool inside = f >= 0 && f < whole->samples();
            for (int c = 0; c < 2; ++c) {
                const float expected = inside ? reference[static_cast<size_t>(f * 2 + c)] : 0.0f;
                // A small tolerance is allowed after a jump, while the forward reads above must
                // match exactly.
                ASSERT_NEAR(got[static_cast<size_t>(i * 2 + c)], expected, 1e-4)
                    << "jump to " << j.start << " frame " << f;
            }
        }
    }
}

TEST_F(OggVorbisClipTest, AStreamedClipPlaysThroughTheMixer) {
    auto clip = OggVorbisClip::Load(MakeOgg("song", 11.0));
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->streaming());
    AudioMixer mixer(RATE);
    const int voice = mixer.AcquireVoice();
    mixer.Play(voice, clip.get(), 0, 1, false, mixer.FindGroup("Music"));
    std::vector<float> out(512 * 2);
    double energy = 0;
    for (int i = 0; i < 100; ++i) {
        mixer.Mix(out.data(), 512);
        for (float s : out) energy += s * s;
    }
    // At full gain the mean square would be about (0.125 + 0.031) / 2 = 0.078, so 0.01 leaves room
    // for the gains on the way but rules out silence.
    EXPECT_GT(energy / (100 * 1024), 0.01);
    EXPECT_NEAR(mixer.GetVoiceState(voice).positionFrames, 100 * 512, 1);
}

TEST_F(OggVorbisClipTest, MissingOrBrokenFilesGiveNoClipAndSaySo) {
    // Old messages are cleared so that the ones found below come from these loads.
    Log::ClearCaptured();
    EXPECT_EQ(OggVorbisClip::Load(folder.path() / "absent.ogg"), nullptr);
    EXPECT_TRUE(Log::Contains("absent.ogg"));
    std::vector<unsigned char> junk(4000, 0x5A);
    EXPECT_EQ(OggVorbisClip::FromMemory("junk", junk), nullptr);
    EXPECT_TRUE(Log::Contains("junk"));
    EXPECT_EQ(OggVorbisClip::FromMemory("empty", {}), nullptr);
}

}  // namespace
