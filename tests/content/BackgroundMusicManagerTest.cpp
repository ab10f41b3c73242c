/*
 * Drives a music manager and its audio source on one game object through simulated frames, with
 * clips served from memory. The fixture installs its own resolver as the global one and builds
 * both components; the tests then request clips, step the runtime and read the outcome off the
 * source. Together they cover the same-length rule, the release and the delayed load of the
 * default clip.
 */
#include <gtest/gtest.h>

#include <memory>

#include "content/BackgroundMusicManager.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace {

class BackgroundMusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::AssetResolver::SetCurrent(&resolver);
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create("Music");
        source = obj->AddComponent<engine::AudioSource>();
        music = obj->AddComponent<BackgroundMusicManager>();
        music->audioSource = source;
    }
    // The current resolver is a global pointer to a fixture member, so it is cleared before that
    // member is destroyed.
    void TearDown() override { engine::AssetResolver::SetCurrent(nullptr); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step(1.0 / 60);
    }
    static std::shared_ptr<const engine::AudioClip> Clip(const char* name, float seconds) {
        return engine::AudioClip::CreateSilent(name, seconds);
    }

    engine::Runtime runtime;
    engine::MemoryAssetResolver resolver;
    engine::AudioSource* source = nullptr;
    BackgroundMusicManager* music = nullptr;
};

TEST_F(BackgroundMusicManagerTest, AClipOfTheSameLengthCountsAsAlreadyPlaying) {
    auto first = Clip("first", 10);
    music->PlayClip(first);
    Frames(30);
    const double position = source->time();
    // 30 frames of 1/60 s make about 0.5 s of playback, so 0.3 leaves some slack while still
    // proving that the position moved.
    ASSERT_GT(position, 0.3);
    // A different object, but its 10 s equal the current clip's length, so the request changes
    // nothing.
    music->PlayClip(Clip("same length", 10));
    EXPECT_EQ(source->clip(), first);
    EXPECT_GE(source->time(), position) << "the playback position is kept";
    auto shorter = Clip("shorter", 5);
    music->PlayClip(shorter);
    EXPECT_EQ(source->clip(), shorter);
    EXPECT_LT(source->time(), 0.05) << "a different clip restarts from its beginning";
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(BackgroundMusicManagerTest, ReleaseStopsAndClearsSoThatAnyClipPlaysAfterwards) {
    auto excerpt = Clip("excerpt", 10);
    music->PlayClip(excerpt);
    Frames(2);
    music->ReleaseAndSetNull();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), nullptr);
    // The same 10 s as the excerpt: had the release left the old clip on the source, this one
    // would count as already playing and be ignored.
    auto again = Clip("again", 10);
    music->PlayClip(again);
    EXPECT_EQ(source->clip(), again);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(BackgroundMusicManagerTest, DefaultMusicIsTheExcerptOfThroughTheMistAndAFailedLoadStaysSilent) {
    engine::Log::ClearCaptured();
    music->PlayDefaultClip();  // nothing registered yet: the load fails
    Frames(3);
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FALSE(source->isPlaying());

    auto excerpt = Clip("excerpt_through_the_mist", 20);
    resolver.RegisterClip("excerpt_through_the_mist", excerpt);
    music->PlayDefaultClip();
    // No frame has run since the request, so even a registered clip cannot be on the source yet.
    EXPECT_EQ(source->clip(), nullptr) << "the load completes on a later frame";
    Frames(3);
    EXPECT_EQ(source->clip(), excerpt);
    EXPECT_EQ(music->defaultClip(), excerpt);
    EXPECT_TRUE(source->isPlaying());

    // A selected track's excerpt replaces it after a release.
    music->ReleaseAndSetNull();
    auto trackExcerpt = Clip("excerpt_other", 12);
    music->PlayClip(trackExcerpt);
    EXPECT_EQ(source->clip(), trackExcerpt);
}

}  // namespace
