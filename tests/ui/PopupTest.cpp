// Popups through the real templates and spawner: stacking and closing, delayed closes, the rate-us and
// privacy prompts, and the Escape key's way out.
#include <gtest/gtest.h>

#include "core/PersistIdentifier.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Toggle.h"
#include "scenes/templates/StoreTemplates.h"
#include "store/BundlePopupPanel.h"
#include "ui/AcceptPopupPanel.h"
#include "ui/EscapeQuit.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/PopupPanel.h"
#include "ui/RateUs.h"
#include "ui/RateUsPopupPanel.h"
#include "ui/SFXManager.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"
#include "ui/UiSceneFixture.h"

namespace {

using testsupport::UiScene;

bool Alive(const engine::Ref<engine::GameObject>& obj) {
    return obj.Get() != nullptr;
}

TEST(PopupTest, ASimplePopupOverALoadingPopupIsDrawnOnTopAndClosingTheLoadingOneRemovesOnlyIt) {
    UiScene ui;
    const int64_t soundsBefore = SFXManager::PlayedCount();
    LoadingPopupPanel* loading = ui.spawner().SpawnMiniLoadingPopup();
    EXPECT_EQ(SFXManager::PlayedCount(), soundsBefore) << "the loading popups open silently";
    SimplePopupPanel* simple = ui.spawner().SpawnSimplePopup();
    EXPECT_EQ(SFXManager::PlayedCount(), soundsBefore + 1) << "a simple popup plays the open sound";
    engine::Ref<engine::GameObject> loadingObj(&loading->gameObject()), simpleObj(&simple->gameObject());

    ASSERT_EQ(ui.spawner().popups.size(), 2u);
    const auto& children = ui.spawner().gameObject().children();
    EXPECT_EQ(children.back().get(), simpleObj.Get()) << "the newest popup is the last child, drawn above";
    EXPECT_EQ(ui.spawner().Topmost(), simple);

    // Both fade in from nothing over 0.2 s and zoom to their authored scale.
    EXPECT_EQ(simple->fadeGroup->alpha, 0.0f);
    ui.StepSeconds(0.4);
    EXPECT_FLOAT_EQ(simple->fadeGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(simple->transform().localScale().x, 1.0f);

    loading->Close();
    ASSERT_EQ(ui.spawner().popups.size(), 1u);
    EXPECT_EQ(ui.spawner().popups[0].Get(), simpleObj.Get());
    ui.StepSeconds(0.4);
    EXPECT_FALSE(Alive(loadingObj)) << "destroyed once faded out";
    EXPECT_TRUE(Alive(simpleObj));
}

TEST(PopupTest, CloseWithDelayClosesALoadingPopupAfterItsDelayWithoutASound) {
    UiScene ui;
    LoadingPopupPanel* loading = ui.spawner().SpawnLoadingPopup();
    engine::Ref<engine::GameObject> obj(&loading->gameObject());
    ui.Step(2);
    loading->CloseWithDelay(2);
    const int64_t sounds = SFXManager::PlayedCount();
    ui.StepSeconds(1.9);
    EXPECT_EQ(ui.spawner().popups.size(), 1u);
    ui.StepSeconds(0.2);
    EXPECT_TRUE(ui.spawner().popups.empty());
    ui.StepSeconds(0.3);
    EXPECT_FALSE(Alive(obj));
    EXPECT_EQ(SFXManager::PlayedCount(), sounds);
}

TEST(PopupTest, TheSimplePopupsCloseButtonClosesItOnceWithItsSound) {
    UiScene ui;
    SimplePopupPanel* simple = ui.spawner().SpawnSimplePopup();
    engine::Ref<engine::GameObject> obj(&simple->gameObject());
    ui.StepSeconds(0.5);  // the open sound has ended, so the button's click is heard
    const int64_t sounds = SFXManager::PlayedCount();
    simple->buttonClose->OnPointerClick();
    simple->buttonClose->OnPointerClick();  // a second press while fading out does nothing more
    // The close sound replaces the click on the one interface source; it plays once.
    EXPECT_EQ(SFXManager::PlayedCount(), sounds + 1);
    EXPECT_TRUE(ui.spawner().popups.empty());
    ui.StepSeconds(0.4);
    EXPECT_FALSE(Alive(obj));
}

TEST(PopupTest, RateUsKeepsTheCheckBoxOnCloseAndDisablesOnConfirm) {
    struct Case {
        bool toggleOn;
        bool confirm;
        bool saved;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "toggle " << c.toggleOn << " confirm " << c.confirm);
        UiScene ui;
        RateUsPopupPanel* popup = ui.spawner().SpawnRateUsPopup();
        ui.Step(2);
        popup->toggle->SetIsOn(c.toggleOn);
        (c.confirm ? popup->buttonConfirm : popup->buttonClose)->OnPointerClick();
        EXPECT_EQ(SaveData::Store().LoadBool(ToKey(PersistIdentifier::RATE_US_POPUP_DISABLE), !c.saved),
                  c.saved);
        if (c.confirm) {
            EXPECT_EQ(engine::Application::lastOpenedURL(), popup->storePageUrl);
        }
    }
}

TEST(PopupTest, RateUsAsksAfterEveryThirdPlayUntilDisabled) {
    struct Case {
        int count;
        bool disabled;
        bool spawns;
    } cases[] = {{0, false, false}, {3, false, true}, {4, false, false}, {6, true, false}, {9, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        UiScene ui;
        SaveData::Store().SaveInt(ToKey(PersistIdentifier::RATE_US_COUNT), c.count);
        SaveData::Store().SaveBool(ToKey(PersistIdentifier::RATE_US_POPUP_DISABLE), c.disabled);
        RateUs rateUs;
        EXPECT_EQ(rateUs.SpawnRateUsPopup(), c.spawns);
        EXPECT_EQ(ui.spawner().popups.size(), c.spawns ? 1u : 0u);
    }
}

TEST(PopupTest, OnlyConfirmingTheAcceptPopupKeepsTheAcceptance) {
    UiScene ui;
    AcceptPopupPanel* closed = ui.spawner().SpawnAcceptPopup();
    ui.Step(2);
    closed->Close();
    EXPECT_FALSE(SaveData::Store().HasKey(ToKey(PersistIdentifier::ACCEPT_PRIVACY_POLICY)));
    AcceptPopupPanel* confirmed = ui.spawner().SpawnAcceptPopup();
    ui.Step(2);
    confirmed->buttonConfirm->OnPointerClick();
    EXPECT_TRUE(SaveData::Store().LoadBool(ToKey(PersistIdentifier::ACCEPT_PRIVACY_POLICY), false));
}

TEST(PopupTest, EscapeClosesTheTopmostPopupOrTogglesTheQuitPrompt) {
    UiScene ui;
    ui.spawner().SpawnMiniLoadingPopup();
    SimplePopupPanel* message = ui.spawner().SpawnSimplePopup();
    ui.Step(2);
    ui.Press(engine::Key::ESCAPE);
    EXPECT_TRUE(message->isClosing()) << "the topmost popup closes";
    ASSERT_EQ(ui.spawner().popups.size(), 1u);

    // Only the waiting popup is left: Escape does not cut a call short but offers the way out over it.
    ui.Press(engine::Key::ESCAPE);
    PopupPanel* top = ui.spawner().Topmost();
    auto* prompt = dynamic_cast<TwoChoicePopupPanel*>(top);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->titleText->text, Localization::GetText(WordIDs::QUIT));
    EXPECT_EQ(prompt->contentText->text, Localization::GetText(WordIDs::TOOLTIP_QUIT));
    ui.StepSeconds(0.3);

    // No closes the prompt; Escape opens a new one; yes quits.
    prompt->buttonNo->OnPointerClick();
    EXPECT_FALSE(engine::Application::quitRequested());
    ui.StepSeconds(0.3);
    ui.Press(engine::Key::ESCAPE);
    auto* again = dynamic_cast<TwoChoicePopupPanel*>(ui.spawner().Topmost());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isClosing());
    again->buttonYes->OnPointerClick();
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST(PopupTest, EscapeWithNoPopupOpensTheQuitPromptAndASecondEscapeClosesIt) {
    UiScene ui;
    ui.Press(engine::Key::ESCAPE);
    auto* prompt = dynamic_cast<TwoChoicePopupPanel*>(ui.spawner().Topmost());
    ASSERT_NE(prompt, nullptr);
    ui.Press(engine::Key::ESCAPE);
    EXPECT_TRUE(prompt->isClosing());
    EXPECT_TRUE(ui.spawner().popups.empty());
}

TEST(PopupTest, EveryTemplateSpawnsItsPopupClass) {
    UiScene ui;
    PopupSpawner& s = ui.spawner();
    EXPECT_NE(s.SpawnLoadingPopup(), nullptr);
    EXPECT_NE(s.SpawnMiniLoadingPopup(), nullptr);
    EXPECT_NE(s.SpawnDownloadPopup(), nullptr);
    EXPECT_NE(s.SpawnAcceptPopup(), nullptr);
    EXPECT_NE(s.SpawnUnlockPopup(), nullptr);
    EXPECT_NE(s.SpawnSimplePopup(), nullptr);
    EXPECT_NE(s.SpawnTrackInfoPopup(), nullptr);
    EXPECT_NE(s.SpawnRenamePopup(), nullptr);
    EXPECT_NE(s.SpawnNewNamePopup(), nullptr);
    EXPECT_NE(s.SpawnRateUsPopup(), nullptr);
    EXPECT_NE(s.SpawnPopup<BundlePopupPanel>(scenes::StoreTemplates::BundlePopupTemplate(), true), nullptr);
    EXPECT_NE(s.SpawnTwoChoicePopup(), nullptr);
    EXPECT_EQ(s.popups.size(), 12u);
    ui.Step(3);
    EXPECT_EQ(s.OpenCount(), 12);
}

}  // namespace
