// The "Menu" scene headless on the title service started in process with the demo content, from a fresh
// start: the world cards, a paid world's sorted and locked track list, unlocking with gems (once, also
// when Yes is pressed twice; nothing with too few gems), the first screen after a play, and the track
// list's and the top bar's buttons opening the selected track's leaderboard and the news, and a language
// chosen with the keys in the settings over the open menu reaching the menu's labels.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "RifflineBuildPaths.h"
#include "app/GameSession.h"
#include "content/BackgroundMusicManager.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/UnlockTrackRecord.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/Conductor.h"
#include "menu/ConclusionPanel.h"
#include "menu/MenuTexts.h"
#include "menu/MenuUIController.h"
#include "menu/PracticePanel.h"
#include "menu/TopBarPanel.h"
#include "menu/TrackDetailGroup.h"
#include "menu/TrackListItem.h"
#include "menu/TrackListPanel.h"
#include "menu/WorldCategoryCard.h"
#include "menu/WorldPanel.h"
#include "menu/settings/SettingPanel.h"
#include "records/Track.h"
#include "records/World.h"
#include "scenes/Scenes.h"
#include "social/LeaderboardListEntry.h"
#include "social/LeaderboardPanel.h"
#include "social/LeaderboardPlayerRankGroup.h"
#include "social/NewsListEntry.h"
#include "social/NewsPanel.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"
#include "ui/UnlockPopupPanel.h"

namespace {

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(RIFFLINE_BINARY_DIR) / "content" / "catalog.json"))
            GTEST_SKIP() << "the demo content has not been built";
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        engine::Application::SetPaths(data.path(), cache.path());
        SaveData::Open(data.path());
        GameSession::Options options;
        options.contentFolder = std::filesystem::path(RIFFLINE_BINARY_DIR) / "content";
        auto startedSession = session.Start(options);
        ASSERT_TRUE(startedSession) << startedSession.error().message;
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        scenes::RegisterAll();
        scenes::CreateGameManager();
        GameManager::Instance()->GameFirstInit();
        Localization::SetCurrentLanguage(SupportedLanguages::English);
    }
    void TearDown() override {
        runtime.reset();
        session.Stop();
        if (SaveData::IsOpen()) SaveData::Close();
    }

    // Steps frames (1/60 s each) until `done`, giving up after 60 s of the machine's clock.
    bool StepUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            runtime->Step(platform.BeginFrame());
            std::this_thread::yield();
        }
        return true;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) runtime->Step(platform.BeginFrame());
    }
    // A key pressed and released, delivered with the next frame.
    void Press(engine::Key key) {
        engine::InputSystem& input = engine::InputSystem::Get();
        input.QueueKey(key, true, platform.Now());
        Step(1);
        input.QueueKey(key, false, platform.Now());
        Step(1);
    }
    bool WaitForFirstScreen() {
        return StepUntil([] {
            return controller() &&
                   !engine::SceneManager::ActiveScene()->FindRootObject("GateCanvas")->activeSelf();
        });
    }

    static MenuUIController* controller() { return MenuUIController::Instance(); }
    static WorldPanel* world() { return controller() ? controller()->worldPanel.Get() : nullptr; }
    static TrackListPanel* list() { return controller() ? controller()->trackListPanel.Get() : nullptr; }
    static std::string Gems() { return controller()->topBarPanel->gemAmountText->text; }
    static const std::shared_ptr<const World>& WorldOf(const char* id) {
        for (const auto& card : world()->worldCategoryCards)
            if (card->world->worldId == id) return card->world;
        static const std::shared_ptr<const World> none;
        return none;
    }
    // Answers the unlock popup's Yes `presses` times in one frame, then waits for the answer.
    bool Unlock(int presses) {
        TrackDetailGroup* detail = list()->trackDetailGroup.Get();
        detail->UnlockTrack();
        auto* popup = dynamic_cast<UnlockPopupPanel*>(PopupSpawner::Instance()->Topmost());
        if (!popup) return false;
        for (int i = 0; i < presses; ++i) popup->buttonYes->onClick.Invoke();
        return StepUntil([detail] { return !detail->purchaseInFlight(); }) && StepUntil([] {
                   return dynamic_cast<SimplePopupPanel*>(PopupSpawner::Instance()->Topmost()) != nullptr;
               });
    }
    void CloseMessage() {
        if (auto* p = dynamic_cast<SimplePopupPanel*>(PopupSpawner::Instance()->Topmost())) p->Close();
        Step(30);
    }

    testsupport::TempFolder data, cache;
    GameSession session;
    engine::HeadlessPlatform platform{1.0 / 60.0};
    std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(MenuSceneTest, TheWorldsInOrderThenAPaidWorldSortedAndLockedThenUnlockingPaysOnce) {
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    ASSERT_TRUE(StepUntil([] { return Gems() != "0"; })) << "the wallet arrives";
    EXPECT_TRUE(world()->Window()->activeSelf()) << "a fresh arrival opens the worlds";

    // Every visible world in its order, each counting what was completed of its tracks.
    std::vector<std::string> ids, counts;
    for (const auto& card : world()->worldCategoryCards) {
        ids.push_back(card->world->worldId);
        counts.push_back(card->completionText->text);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"free", "power_metal", "thrash_metal", "djent", "melodeath",
                                             "black_metal", "heavy_metal"}));
    for (const std::string& c : counts) EXPECT_EQ(c, "0 / 3");

    // Prices and ownership reach the device before the list is drawn.
    ASSERT_TRUE(StepUntil([] {
        return SaveData::Store()
                   .LoadRecord<UnlockTrackRecord>("unlock_dragonfire_oath", UnlockTrackRecord())
                   .salePrice > 0;
    }));
    controller()->WorldToTracks(WorldOf("power_metal"));
    Step(2);
    TrackListPanel* tracks = list();
    ASSERT_EQ(tracks->sortedTracks.size(), 3u);
    for (size_t i = 1; i < tracks->sortedTracks.size(); ++i)
        EXPECT_LE(tracks->sortedTracks[i - 1]->difficulty, tracks->sortedTracks[i]->difficulty);
    for (const auto& item : tracks->trackListItems)
        EXPECT_TRUE(item->lockImage->gameObject().activeSelf())
            << item->track->identifier << " is a paid track";
    EXPECT_EQ(tracks->selectedTrack, tracks->sortedTracks[0]);
    EXPECT_EQ(GameManager::Instance()->selectedTrack, tracks->sortedTracks[0]);

    // By name: the culture-aware order, the selection kept on the same track.
    const std::shared_ptr<const Track> chosen = tracks->sortedTracks[2];
    tracks->SelectEntry(2);
    tracks->SortButtonDidPress();
    EXPECT_EQ(tracks->sortLabel->text, Localization::GetText(WordIDs::SORT_BY_NAME));
    EXPECT_EQ(tracks->sortedTracks, TrackListPanel::Sorted(tracks->tracks, SortType::Name, "en_US"));
    EXPECT_EQ(tracks->selectedTrack, chosen);
    tracks->SortButtonDidPress();
    EXPECT_EQ(tracks->sortLabel->text, Localization::GetText(WordIDs::SORT_BY_DIFFICULTY));

    // Unlocking with enough gems, Yes pressed twice: the price is paid once and the lock is gone.
    tracks->SelectEntry(0);
    const std::shared_ptr<const Track> first = tracks->selectedTrack;
    const int price = list()->trackDetailGroup->selectedTrackSalePrice;
    const int before = std::stoi(Gems());
    ASSERT_GT(price, 0);
    ASSERT_TRUE(Unlock(2));
    ASSERT_TRUE(StepUntil([&] { return Gems() == std::to_string(before - price); })) << Gems();
    EXPECT_TRUE(SaveData::Store().LoadRecord<UnlockTrackRecord>("unlock_" + first->identifier).isUnlocked);
    EXPECT_EQ(tracks->selectedTrack, first) << "the same track stays selected";
    EXPECT_FALSE(tracks->trackListItems[0]->lockImage->gameObject().activeSelf());
    EXPECT_TRUE(tracks->trackDetailGroup->playButton->gameObject().activeSelf());
    CloseMessage();

    // Until the gems run out; then nothing changes and the popup says why.
    for (size_t at = 1; at < tracks->sortedTracks.size(); ++at) {
        tracks->SelectEntry(at);
        const std::string gems = Gems();
        const int cost = tracks->trackDetailGroup->selectedTrackSalePrice;
        ASSERT_TRUE(Unlock(1));
        const bool affordable = std::stoi(gems) >= cost;
        if (affordable) {
            ASSERT_TRUE(StepUntil([&] { return Gems() == std::to_string(std::stoi(gems) - cost); }));
        } else {
            auto* message = dynamic_cast<SimplePopupPanel*>(PopupSpawner::Instance()->Topmost());
            EXPECT_EQ(message->contentText->text,
                      Localization::GetText(WordIDs::ERROR) +
                          " (1059): " + Localization::GetText(WordIDs::TOOLTIP_NOT_ENOUGH_GEMS));
            Step(60);
            EXPECT_EQ(Gems(), gems);
            EXPECT_FALSE(SaveData::Store()
                             .LoadRecord<UnlockTrackRecord>("unlock_" + tracks->selectedTrack->identifier)
                             .isUnlocked);
            EXPECT_TRUE(tracks->trackListItems[at]->lockImage->gameObject().activeSelf());
        }
        CloseMessage();
    }
    EXPECT_TRUE(engine::Log::Contains("Insufficient funds")) << "100 gems buy two of the three tracks";
}

TEST_F(MenuSceneTest,
       AfterAPlayTheMenuOpensOnTheResultsOrOnTheLeftWorldAndTheDefaultMusicOnlyOnAFreshArrival) {
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    BackgroundMusicManager* music = BackgroundMusicManager::Instance();
    ASSERT_TRUE(StepUntil([music] { return music->audioSource->clip() != nullptr; }))
        << "the default music plays";
    controller()->WorldToTracks(WorldOf("free"));
    Step(2);
    const std::shared_ptr<const Track> played = list()->sortedTracks[1];
    list()->SelectEntry(1);

    // A finished play: the results of the answer, no default music.
    GameManager* shell = GameManager::Instance();
    shell->backFromGameScene = true;
    shell->trackStats = Stats(played->identifier, 12345, 3, 40, 90, 5, 3, 2);
    shell->isNewHighestScore = true;
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    ConclusionPanel* results = controller()->conclusionPanel.Get();
    EXPECT_TRUE(results->Window()->activeSelf());
    EXPECT_FALSE(world()->Window()->activeSelf());
    EXPECT_EQ(results->titleText->text, played->title);
    EXPECT_EQ(results->scoreText->text, "12345");
    EXPECT_EQ(results->gradeText->text, "A");
    EXPECT_EQ(results->streakText->text, "Combo\n40");
    EXPECT_EQ(results->accuracyText->text, "Accuracy\n98.0%");
    EXPECT_TRUE(results->newBestText->gameObject().activeSelf());
    Step(120);
    EXPECT_EQ(BackgroundMusicManager::Instance()->audioSource->clip(), nullptr)
        << "no default music after a play";
    EXPECT_FALSE(shell->backFromGameScene);

    // A play that was left: that world's list with the track selected, both flags cleared.
    shell->backFromGameScene = true;
    shell->backFromGameSceneForced = true;
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    EXPECT_TRUE(list()->Window()->activeSelf());
    ASSERT_TRUE(list()->world);
    EXPECT_EQ(list()->world->worldId, "free");
    ASSERT_TRUE(list()->selectedTrack);
    EXPECT_EQ(list()->selectedTrack->identifier, played->identifier);
    EXPECT_FALSE(shell->backFromGameScene);
    EXPECT_FALSE(shell->backFromGameSceneForced);
}

TEST_F(MenuSceneTest, PracticeFromTheTrackDetailPlaysAtTheChosenRateAndEndsWithThePlay) {
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    // Only a track that can be played can be practised.
    controller()->WorldToTracks(WorldOf("power_metal"));
    Step(2);
    TrackDetailGroup* detail = list()->trackDetailGroup.Get();
    EXPECT_FALSE(detail->practiceButton->gameObject().activeSelf()) << "a locked track";
    controller()->WorldToTracks(WorldOf("free"));
    Step(2);
    list()->SelectEntry(1);
    Step(2);
    ASSERT_TRUE(detail->practiceButton->gameObject().activeSelf());

    detail->practiceButton->onClick.Invoke();
    Step(30);
    PracticePanel* practice = PracticePanel::Instance();
    ASSERT_TRUE(practice && practice->Window()->activeSelf());
    EXPECT_EQ(practice->track, list()->selectedTrack);
    practice->rateSlider->SetValue(0.75f);
    practice->startSlider->SetValue(10);
    practice->StartPractice();
    ASSERT_TRUE(Vellum::Music::Conductor::RequestedPractice());
    EXPECT_NEAR(Vellum::Music::Conductor::RequestedPractice()->rate, 0.75, 1e-6);
    ASSERT_TRUE(StepUntil([] {
        auto* c = Vellum::Music::Conductor::Instance();
        return engine::SceneManager::ActiveScene()->name() == "Game" && c && c->isStartedTrack;
    }));
    auto* conductor = Vellum::Music::Conductor::Instance();
    EXPECT_TRUE(conductor->IsPractice());
    EXPECT_EQ(conductor->Rate(), 0.75);
    EXPECT_NEAR(conductor->Practice()->startSeconds, 10, 1e-5);
    EXPECT_LT(conductor->TrackSeconds(), 10) << "the clock runs up to the start through the lead-in";

    // Leaving the play ends the practice: the menu's next play is a plain one.
    conductor->ForceToMenuScene();
    ASSERT_TRUE(StepUntil([] { return engine::SceneManager::ActiveScene()->name() == "Menu"; }));
    EXPECT_FALSE(Vellum::Music::Conductor::RequestedPractice());
}

TEST_F(MenuSceneTest, TheTrackListsButtonShowsTheSelectedTracksBoardAndTheTopBarsButtonTheNews) {
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    controller()->WorldToTracks(WorldOf("free"));
    Step(2);
    list()->SelectEntry(1);
    const std::shared_ptr<const Track> selected = list()->selectedTrack;
    engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("Canvas");
    auto* board = canvas->FindChild("LeaderboardPanel")->GetComponent<LeaderboardPanel>();
    auto* news = canvas->FindChild("NewsPanel")->GetComponent<NewsPanel>();
    ASSERT_TRUE(board && news);
    EXPECT_FALSE(board->Window()->activeSelf());

    // The menu raises its channel; the board shows the track the list selected, with the player's own row
    // ("-": no score yet on a fresh service).
    list()->Window()->FindChild("LeaderboardButton")->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_TRUE(StepUntil([&] {
        return board->leaderboardPlayerRankGroup->entry.has_value() &&
               PopupSpawner::Instance()->OpenCount() == 0;
    }));
    EXPECT_TRUE(board->Window()->activeSelf());
    EXPECT_EQ(board->shownTrack, selected);
    EXPECT_EQ(board->trackTitleText->text, selected->title);
    EXPECT_EQ(board->leaderboardPlayerRankGroup->positionText->text, "-");
    EXPECT_TRUE(board->leaderboardListEntries.empty());

    // Keys on the board are the board's: typing and Page Down change nothing in the list behind it.
    engine::InputSystem& input = engine::InputSystem::Get();
    input.QueueText("em", platform.Now());
    input.QueueKey(engine::Key::PAGE_DOWN, true, platform.Now());
    Step(1);
    input.QueueKey(engine::Key::PAGE_DOWN, false, platform.Now());
    Step(30);
    EXPECT_EQ(list()->searchField->text(), "");
    EXPECT_EQ(list()->selectedTrack, selected);
    EXPECT_EQ(GameManager::Instance()->selectedTrack, selected) << "the board's track stays the chosen one";
    board->CloseLeaderboard();
    Step(30);

    controller()
        ->topBarPanel->gameObject()
        .FindChild("NewsButton")
        ->GetComponent<engine::Button>()
        ->onClick.Invoke();
    ASSERT_TRUE(StepUntil([&] { return news->newsListEntries.size() == 3; }));
    EXPECT_TRUE(news->Window()->activeSelf());
    EXPECT_TRUE(news->newsListEntries[0]->isSelected());
}

TEST_F(MenuSceneTest, ALanguageChosenWithTheKeysOverTheOpenMenuReachesItsLabelsAndTheKeysGoBackToTheGear) {
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(WaitForFirstScreen());
    ASSERT_FALSE(world()->worldCategoryCards.empty());
    controller()->WorldToTracks(WorldOf("free"));
    StepUntil([] { return !world()->Window()->activeSelf(); });
    SettingPanel* settings = SettingPanel::Instance();
    ASSERT_NE(settings, nullptr);
    engine::Text* hitErrorBar = nullptr;
    for (const auto& child : settings->Window()->children())
        if (auto* t = child->GetComponent<engine::Text>(); t && t->text == MenuTexts::Get("HIT_ERROR_BAR"))
            hitErrorBar = t;
    auto textOf = [](engine::GameObject* o) { return o ? o->GetComponent<engine::Text>() : nullptr; };

    // Every label with what it shows in the current language: the world list's (behind the track list),
    // the track list's, the detail's and the settings' own.
    std::vector<std::pair<engine::Text*, std::function<std::string()>>> labels;
    for (const auto& card : world()->worldCategoryCards) {
        std::shared_ptr<const World> w = card->world;
        labels.emplace_back(card->worldCategoryText.Get(), [w] { return MenuTexts::WorldName(*w); });
    }
    labels.emplace_back(textOf(world()->Window()->FindChild("Heading")),
                        [] { return MenuTexts::Get("WORLDS"); });
    labels.emplace_back(list()->worldNameText.Get(), [] { return MenuTexts::WorldName(*list()->world); });
    labels.emplace_back(list()->sortLabel.Get(),
                        [] { return Localization::GetText(WordIDs::SORT_BY_DIFFICULTY); });
    labels.emplace_back(dynamic_cast<engine::Text*>(list()->searchField->placeholder.Get()),
                        [] { return MenuTexts::Get("SEARCH"); });
    labels.emplace_back(textOf(list()->Window()->FindChild("DetailBestLabel")),
                        [] { return MenuTexts::Get("BEST"); });
    labels.emplace_back(textOf(list()->trackDetailGroup->practiceButton->gameObject().FindChild("Label")),
                        [] { return MenuTexts::Get("PRACTICE"); });
    labels.emplace_back(hitErrorBar, [] { return MenuTexts::Get("HIT_ERROR_BAR"); });
    labels.emplace_back(settings->playerIdText.Get(), [] {
        return Localization::GetText(WordIDs::PLAYER_ID) + ": " +
               SaveData::Store().LoadString("PLAYFAB_ID", "");
    });
    std::vector<std::string> english;
    for (const auto& [label, expected] : labels) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, expected());
        english.push_back(label->text);
    }

    // The gear by the keys; the arrows walk down to the language list, Enter opens it, Down and Enter
    // choose German.
    engine::EventSystem& events = engine::EventSystem::Get();
    engine::Button* gear = controller()->topBarPanel->buttonSetting.Get();
    events.SetSelected(gear, true);
    Press(engine::Key::ENTER);
    Step(20);
    ASSERT_TRUE(settings->Window()->activeSelf());
    engine::Dropdown* languages =
        settings->Window()->FindChild("SETTING_LANGUAGE")->GetComponent<engine::Dropdown>();
    for (int i = 0; i < 20 && events.selected() != languages; ++i) Press(engine::Key::DOWN_ARROW);
    ASSERT_EQ(events.selected(), languages);
    Press(engine::Key::ENTER);
    Press(engine::Key::DOWN_ARROW);
    Press(engine::Key::ENTER);
    ASSERT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::German);
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].first->text, labels[i].second()) << "label " << i;
    EXPECT_EQ(world()->worldCategoryCards[0]->worldCategoryText->text, "Freie Bühne")
        << "not its English name";

    // Escape closes the settings and gives the keys back to the gear, drawn as they were; back in
    // English, the world list shows English names again when it is opened.
    Press(engine::Key::ESCAPE);
    Step(30);
    EXPECT_FALSE(settings->Window()->activeSelf());
    EXPECT_EQ(events.selected(), gear);
    EXPECT_TRUE(events.showSelection());
    Localization::SetCurrentLanguage(SupportedLanguages::English);
    controller()->TracksToWorlds();
    Step(30);
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i].first->text, english[i]) << "label " << i;
}

}  // namespace
