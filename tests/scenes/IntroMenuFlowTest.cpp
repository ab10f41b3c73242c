// From the start of the game into the menu, headless: the intro bar is full at 5 s, the splash opens
// after it, one key press leaves once with one click, "Menu" opens behind the gate with a hint, and the
// doors open 3 s after the profile and the catalog have both arrived (offline: both count as arrived).
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/SharedAssets.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SFXManager.h"
#include "ui/SimplePopupPanel.h"
#include "ui/SplashPanel.h"
#include "ui/TransitionHint.h"

namespace {

struct Flow {
    Flow() {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        SaveData::Open(save.path());
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        scenes::RegisterAll();
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        runtime->LoadSceneNow("Intro");
        // A recorder that outlives the scenes: when each channel of the way into the menu was raised.
        engine::AuthoringScope scope;
        engine::GameObject* recorder = engine::GameObject::Create("Recorder");
        engine::SceneManager::DontDestroyOnLoad(recorder);
        for (auto [name, slot] : {std::pair{"menuFinishedLoadingEvent", &menuReadyAt},
                                  std::pair{"gateOpenedEvent", &gateOpenedAt},
                                  std::pair{"loadingBarCompletedEvent", &barDoneAt}}) {
            auto* listener =
                engine::GameObject::Create(name, recorder)->AddComponent<Quillon::SO::GameEventListener>();
            listener->gameEvent = Quillon::SO::SharedAssets::Event(name);
            std::optional<double>* at = slot;
            listener->response.Add([at] {
                if (!*at) *at = engine::Time::time();
            });
        }
    }
    ~Flow() {
        runtime.reset();
        SaveData::Close();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime->Step(platform.BeginFrame());
    }
    void StepUntil(double seconds) {
        while (engine::Time::time() < seconds) Step();
    }
    engine::GameObject* Find(const char* root, const char* child) const {
        engine::GameObject* r = engine::SceneManager::ActiveScene()->FindRootObject(root);
        return r ? r->FindChild(child) : nullptr;
    }

    testsupport::TempFolder save;
    engine::HeadlessPlatform platform{1.0 / 60.0};
    std::unique_ptr<engine::Runtime> runtime;
    std::optional<double> menuReadyAt, gateOpenedAt, barDoneAt;
};

TEST(IntroMenuFlowTest, BarSplashOneKeyOneClickThenTheMenuGateOpensThreeSecondsAfterBothLoads) {
    Flow flow;
    flow.Step();
    engine::GameObject* barObject = flow.Find("Canvas", "LaunchLoadingBar");
    ASSERT_NE(barObject, nullptr);
    auto* fill = barObject->FindChild("Bar")->FindChild("Fill")->GetComponent<engine::Image>();
    auto* splash = flow.Find("Canvas", "SplashPanel")->GetComponent<SplashPanel>();

    flow.StepUntil(4.9);
    EXPECT_LT(fill->fillAmount, 1.0f);
    EXPECT_FALSE(splash->Window()->activeSelf());
    flow.StepUntil(5.1);
    ASSERT_TRUE(flow.barDoneAt.has_value());
    EXPECT_NEAR(*flow.barDoneAt, 5.0, 0.05);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    EXPECT_FALSE(barObject->activeSelf()) << "the bar hides itself once full";
    EXPECT_TRUE(splash->Window()->activeSelf()) << "until sign-in exists the splash follows the bar";
    flow.StepUntil(7.0);  // the splash has faded in

    // Two keys in one frame, and a third a little later: the splash leaves once, with one click.
    const int64_t sounds = SFXManager::PlayedCount();
    engine::InputSystem::Get().QueueKey(engine::Key::A, true, flow.platform.Now());
    engine::InputSystem::Get().QueueKey(engine::Key::B, true, flow.platform.Now());
    flow.Step(3);
    engine::InputSystem::Get().QueueKey(engine::Key::C, true, flow.platform.Now());
    flow.Step(3);
    splash->CloseAndGoToMenu();  // the touch prompt as well
    EXPECT_TRUE(splash->pressed);
    EXPECT_EQ(SFXManager::PlayedCount(), sounds + 1);
    EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Intro");

    flow.StepUntil(9.0);  // the splash fades out over 1.5 s, then the shell loads the menu
    ASSERT_EQ(engine::SceneManager::ActiveScene()->name(), "Menu");
    EXPECT_TRUE(engine::Log::Contains("GetPlayerProfile: no signed-in backend"));
    EXPECT_TRUE(engine::Log::Contains("AssetLoader: no content catalog"));

    // The menu opens behind shut doors with one of the loading hints.
    engine::GameObject* gateCanvas = engine::SceneManager::ActiveScene()->FindRootObject("GateCanvas");
    ASSERT_NE(gateCanvas, nullptr);
    EXPECT_TRUE(gateCanvas->activeSelf());
    auto* hint = gateCanvas->FindChild("TransitionHint")->GetComponent<TransitionHint>();
    const std::string shown = hint->hintText->text;
    bool isHint = false;
    for (WordIDs id : {WordIDs::TOOLTIP_LOADING_HINT1, WordIDs::TOOLTIP_LOADING_HINT2,
                       WordIDs::TOOLTIP_LOADING_HINT3, WordIDs::TOOLTIP_LOADING_HINT4})
        isHint = isHint || shown == Localization::GetText(id);
    EXPECT_TRUE(isHint) << shown;

    ASSERT_TRUE(flow.menuReadyAt.has_value()) << "both loads arrived";
    flow.StepUntil(*flow.menuReadyAt + 2.9);
    EXPECT_FALSE(flow.gateOpenedAt.has_value());
    flow.StepUntil(*flow.menuReadyAt + 3.2);
    ASSERT_TRUE(flow.gateOpenedAt.has_value());
    EXPECT_NEAR(*flow.gateOpenedAt - *flow.menuReadyAt, 3.0, 0.05);
    flow.Step(2);
    EXPECT_FALSE(gateCanvas->activeSelf()) << "the doors are removed once open";
    engine::GameObject* mainWindow = flow.Find("Canvas", "WorldPanel")->FindChild("Window");
    EXPECT_TRUE(mainWindow->activeSelf()) << "the world list is open";
}

TEST(IntroMenuFlowTest, TheVersionGateKeepsThePlayerInTheIntroWithItsPopupAndClosingItBringsTheSplashBack) {
    struct Case {
        bool maintenance;
        bool oldVersion;
        WordIDs text;
    } cases[] = {{true, false, WordIDs::TOOLTIP_MAINTENANCE},
                 {true, true, WordIDs::TOOLTIP_MAINTENANCE},
                 {false, true, WordIDs::TOOLTIP_OLD_VERSION}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maintenance " << c.maintenance << " old " << c.oldVersion);
        Flow flow;
        flow.Step();
        GameManager::Instance()->isMaintenance = c.maintenance;
        GameManager::Instance()->isOldVersion = c.oldVersion;
        auto* splash = flow.Find("Canvas", "SplashPanel")->GetComponent<SplashPanel>();
        flow.StepUntil(7.0);
        engine::InputSystem::Get().QueueKey(engine::Key::ENTER, true, flow.platform.Now());
        flow.StepUntil(9.0);
        EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Intro");
        auto* popup = dynamic_cast<SimplePopupPanel*>(PopupSpawner::Instance()->Topmost());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->contentText->text, Localization::GetText(c.text));
        EXPECT_FALSE(splash->Window()->activeSelf());

        popup->buttonClose->OnPointerClick();
        if (!c.maintenance) {
            EXPECT_EQ(engine::Application::lastOpenedURL(), splash->storePageUrl)
                << "the out-of-date popup leads to the store";
        }
        flow.StepUntil(11.0);
        EXPECT_TRUE(splash->Window()->activeSelf()) << "the splash is back: try again or quit";
        EXPECT_FALSE(splash->pressed);
    }
}

}  // namespace
