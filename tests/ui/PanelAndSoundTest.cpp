// Panels' fade and zoom, the sound references' rules, store screenshot names and line breaking.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/MainPanel.h"
#include "ui/SFX.h"
#include "ui/SFXManager.h"
#include "ui/Screenshot.h"
#include "ui/SfxLibrary.h"
#include "ui/UiSceneFixture.h"
#include "ui/WrappedText.h"

namespace {

using testsupport::UiScene;

TEST(MainPanelTest, OpeningAgainAfterACloseFadesInFromTheHiddenStateAgain) {
    MainPanel* panel = nullptr;
    UiScene ui([&panel] {
        engine::GameObject* obj =
            scenes::UiKit::Object("Panel", scenes::UiKit::Canvas("Canvas", 0), {0, 0}, {100, 100});
        engine::GameObject* window = scenes::UiKit::Object("Window", obj, {0, 0}, {100, 100});
        window->AddComponent<engine::CanvasGroup>();
        panel = obj->AddComponent<MainPanel>();
        panel->window = window;
    });
    auto* group = panel->Window()->GetComponent<engine::CanvasGroup>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(group->alpha, 0.0f);
        EXPECT_FLOAT_EQ(panel->Window()->transform().localScale().x, MainPanel::HIDDEN_SCALE);
        panel->Open();
        EXPECT_TRUE(panel->Window()->activeSelf());
        ui.StepSeconds(0.3);
        EXPECT_FLOAT_EQ(group->alpha, 1.0f);
        EXPECT_FLOAT_EQ(panel->Window()->transform().localScale().x, 1.0f);
        panel->Close();
        ui.StepSeconds(0.3);
        EXPECT_FALSE(panel->Window()->activeSelf());
    }
}

TEST(SfxTest, ABusySourceDropsAWaitingSoundAndRestartsForOneThatDoesNotWait) {
    UiScene ui;
    ui.Step();
    engine::AudioSource* source = SFXManager::Instance()->defaultAudioSource.Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->outputGroup(), "SFX");
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait);
        SFX click;
        click.sfxToPlay = SfxLibrary::Get("click");
        click.waitToPlay = wait;
        click.PlaySFX();
        ui.Step(2);
        const double into = source->time();
        EXPECT_GT(into, 0.0);
        const int64_t before = SFXManager::PlayedCount();
        click.PlaySFX();
        EXPECT_EQ(SFXManager::PlayedCount(), before + (wait ? 0 : 1));
        EXPECT_EQ(source->time() < into, !wait) << "a replaced sound starts again from its beginning";
        source->Stop();
    }
}

TEST(SfxTest, EveryPlayKeepsItsVolumeWithinTheSpread) {
    UiScene ui;
    ui.Step();
    auto clip = std::make_shared<SFXClip>(*SfxLibrary::Get("click"));
    clip->volume = 0.8f;
    clip->volumeVariation = 0.1f;
    engine::AudioSource* source = SFXManager::Instance()->defaultAudioSource.Get();
    for (int i = 0; i < 50; ++i) {
        SFXManager::PlaySFX(clip.get(), false, nullptr);
        EXPECT_GE(source->volume(), 0.7f - 1e-6f);
        EXPECT_LE(source->volume(), 0.9f + 1e-6f);
    }
}

TEST(SfxTest, NoAudioSourceIsReportedAndTheCallerGoesOn) {
    UiScene ui;
    ui.Step();
    SFXManager::Instance()->defaultAudioSource.Reset();
    SFXManager::PlaySFX(SfxLibrary::Get("click").get(), true, nullptr);
    EXPECT_TRUE(engine::Log::Contains("No audio source attached on SFXManager!"));
}

TEST(SfxTest, TheBuildsGeneratedSoundsAreDecoded) {
    for (const char* name : {"click", "open", "close", "popup", "whoosh", "enter_game"}) {
        SCOPED_TRACE(name);
        auto sfx = SfxLibrary::Get(name);
        ASSERT_TRUE(sfx && sfx->clip);
        EXPECT_FALSE(sfx->clip->samples() == 0);
        EXPECT_GT(sfx->clip->length(), 0.03);
        EXPECT_LT(sfx->clip->length(), 2.0) << "short sounds, decoded whole";
    }
    EXPECT_FALSE(engine::Log::Contains("playing silence instead"));
}

TEST(ScreenshotTest, TheFileIsNamedAfterTheImageTheLanguageAndTheScreen) {
    Screenshot shot;
    shot.imageName = "shop";
    shot.language = SupportedLanguages::English;
    EXPECT_EQ(shot.FileFor(1920, 1080),
              std::filesystem::path("Screenshots/English/shop_English_1920x1080.png"));
    shot.imageName = "menu";
    shot.language = SupportedLanguages::German;
    EXPECT_EQ(shot.FileFor(2436, 1125),
              std::filesystem::path("Screenshots/German/menu_German_2436x1125.png"));
}

TEST(ScreenshotTest, SpaceIsALaneKeyForPlayersAndTheHotkeyOnlyForDevelopers) {
    ASSERT_FALSE(Screenshot::HotkeyEnabled()) << "off unless riffline --developer";
    testsupport::UiScene ui([] {
        auto* shot = engine::GameObject::Create("Screenshots")->AddComponent<Screenshot>();
        shot->language = SupportedLanguages::German;
        shot->imageName = "menu";
    });
    ui.Press(engine::Key::SPACE);
    ui.StepSeconds(0.5);
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::English);
    EXPECT_FALSE(engine::Log::Contains("Set language to"));

    Screenshot::SetHotkeyEnabled(true);
    ui.Press(engine::Key::SPACE);
    ui.StepSeconds(0.5);
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::German);
    ui.StepSeconds(1.0);
    Screenshot::SetHotkeyEnabled(false);
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::English)
        << "restored after the picture";
    const std::string inDataFolder = (engine::Application::dataPath() / "Screenshots" / "German").string();
    EXPECT_TRUE(engine::Log::Contains(inDataFolder)) << "the picture goes to the data folder";
}

TEST(WrappedTextTest, LinesBreakAtSpacesOrBetweenJapaneseCharactersAndKeepEveryCharacter) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Quit the game?", 1000, {"Quit the game?"}},
        {"Quit the game? The stage will miss you.", 420, {"Quit the game? The", "stage will miss you."}},
        {"one\ntwo", 1000, {"one", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WrappedText::Break(c.text, c.width, 36, 0.6f), c.lines);
    }
    // Japanese has no spaces: lines break between characters, never before closing punctuation.
    const std::string japanese = "ゲームを終了しますか？ステージが寂しがります。";
    const auto lines = WrappedText::Break(japanese, 360, 36, 0.6f);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("。", 0), 0u);
        EXPECT_NE(line.rfind("？", 0), 0u);
        EXPECT_LE(line.size(), 11u * 3u) << "at most ten characters and one closing mark per line";
        joined += line;
    }
    EXPECT_EQ(joined, japanese);
}

}  // namespace
