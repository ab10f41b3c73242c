#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/catalog/TextAsset.h"
#include "engine/runtime/Runtime.h"
#include "support/TempFolder.h"

using namespace engine;

namespace {

class MemoryAssetResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
        AssetResolver::SetCurrent(&resolver);
    }
    void TearDown() override { AssetResolver::SetCurrent(nullptr); }

    Runtime runtime;
    MemoryAssetResolver resolver;
};

TEST_F(MemoryAssetResolverTest, CompletesOnALaterFrameWithTheAsset) {
    resolver.RegisterClip("audio_7", AudioClip::CreateSilent("audio_7", 3.0));
    resolver.RegisterText("chart_7", R"({"bpm":120})");
    std::vector<std::string> done;
    AssetHandle clip = AssetResolver::Current().LoadClip("audio_7", [&](const AssetHandle& h) {
        done.push_back("clip:" + std::to_string(h.succeeded()));
        ASSERT_TRUE(h.clip());
        EXPECT_DOUBLE_EQ(h.clip()->length(), 3.0);
    });
    AssetHandle text = AssetResolver::Current().LoadText("chart_7", [&](const AssetHandle& h) {
        done.push_back("text:" + std::to_string(h.succeeded()));
        EXPECT_EQ(h.text()->text, R"({"bpm":120})");
    });
    EXPECT_TRUE(done.empty()) << "never completes inside the request";
    EXPECT_EQ(clip.status(), AssetStatus::PENDING);
    EXPECT_FALSE(clip.clip());
    runtime.Step(1.0 / 60);
    EXPECT_EQ(done, (std::vector<std::string>{"clip:1", "text:1"}));
    EXPECT_TRUE(clip.succeeded());
    EXPECT_EQ(clip.address(), "audio_7");
    ASSERT_TRUE(text.text());

    AssetResolver::Current().Release(clip);
    EXPECT_FALSE(clip.IsValid());
    EXPECT_FALSE(clip.clip());
}

TEST_F(MemoryAssetResolverTest, MissingAddressesFailWithALogLine) {
    bool failed = false;
    AssetHandle h = resolver.LoadClip(
        "audio_missing", [&](const AssetHandle& r) { failed = r.status() == AssetStatus::FAILED; });
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(h.clip());
    EXPECT_FALSE(h.error().empty());
    EXPECT_TRUE(Log::Contains("audio_missing"));
}

TEST_F(MemoryAssetResolverTest, ReleasedBeforeCompletionNeverCallsBack) {
    resolver.RegisterText("t", "x");
    bool called = false;
    AssetHandle h = resolver.LoadText("t", [&](const AssetHandle&) { called = true; });
    h.Release();
    runtime.Step(1.0 / 60);
    EXPECT_FALSE(called);
}

TEST_F(MemoryAssetResolverTest, FolderServesTextsAndWaveClips) {
    const testsupport::TempFolder folder;
    const std::filesystem::path& dir = folder.path();
    std::ofstream(dir / "chart_3.json") << "[1,2]";
    {
        // 0.5 s of 16-bit stereo at 8 kHz.
        const uint32_t frames = 4000, rate = 8000, bytes = frames * 4;
        std::ofstream wav(dir / "audio_3.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        wav << "RIFF";
        u32(36 + bytes);
        wav << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(2);
        u32(rate);
        u32(rate * 4);
        u16(4);
        u16(16);
        wav << "data";
        u32(bytes);
        for (uint32_t i = 0; i < frames * 2; ++i) u16(16384);
    }
    resolver.SetFolder(dir);
    AssetHandle text = resolver.LoadText("chart_3");
    AssetHandle clip = resolver.LoadClip("audio_3");
    runtime.Step(1.0 / 60);
    ASSERT_TRUE(text.text());
    EXPECT_EQ(text.text()->text, "[1,2]");
    ASSERT_TRUE(clip.clip());
    EXPECT_EQ(clip.clip()->frequency(), 8000);
    EXPECT_EQ(clip.clip()->channels(), 2);
    EXPECT_DOUBLE_EQ(clip.clip()->length(), 0.5);
    float frame[2];
    clip.clip()->ReadFrames(10, frame, 1);
    EXPECT_FLOAT_EQ(frame[0], 0.5f);
}

}  // namespace
