// The settings screen as a player uses it, headless: rows that apply and store each change at once, the
// calibration run, the key-binding rows, the account links' failures and the ways out.
#include <gtest/gtest.h>

#include <cmath>

#include "core/LoginMethod.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "kit/UiKit.h"
#include "menu/settings/AudioSliderOption.h"
#include "menu/settings/ButtonRemapScreenController.h"
#include "menu/settings/CalibrationPanel.h"
#include "menu/settings/ChoiceOption.h"
#include "menu/settings/ControlRebindingUI.h"
#include "menu/settings/FloatSliderOption.h"
#include "menu/settings/KeyBindingPanel.h"
#include "menu/settings/LanguageDropdownOption.h"
#include "menu/settings/PlayerActionSet.h"
#include "menu/settings/SettingPanel.h"
#include "menu/settings/SettingsScreen.h"
#include "ui/EscapePanel.h"
#include "ui/FlashSafety.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"
#include "ui/UiSceneFixture.h"

namespace {

// Finds a settings row by its stored id and casts it to the row type the test needs. Empty slots
// are skipped, and the result is null when no row has the id or when the first match is of another
// type. The tests use the pointer at once, so the id must be on the screen and T must be that
// row's real type.
template <class T>
T* Option(SettingPanel& panel, PersistIdentifier id) {
    for (auto& o : panel.settingOptions)
        if (o && o->persistIdentifier == id) return dynamic_cast<T*>(o.Get());
    return nullptr;
}

// The row of the screen's keyboard grid that holds `s`, or -1.
int RowOf(const SettingPanel& panel, const engine::Selectable* s) {
    // Controls are compared by address. The test on `s` matters when nothing is selected: without
    // it a null selection would match an empty reference in the grid and report a real row.
    const auto& rows = panel.navigation.rows;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const auto& control : rows[r])
            if (s && control.Get() == s) return static_cast<int>(r);
    return -1;
}

// Each test builds its screen inside the lambda given to a UiScene, steps the scene so the objects
// start up, then works the controls and reads the store, the mixer or the panel back. The scene is
// a local of the test body, so it is gone before TearDown runs. The identity hooks and the
// language are reached through static calls and outlive it, which is why they are put back here.
struct SettingsScreenTest : ::testing::Test {
    void TearDown() override {
        // Drops the google handler that the cancelled-link test installs, whose answer would
        // otherwise serve later tests too.
        SocialIdentity::Current() = {};
        // Two tests end in Japanese or German, while others compare English text such as "Player
        // ID: ABC123".
        Localization::SetCurrentLanguage(SupportedLanguages::English);
    }
};

TEST_F(SettingsScreenTest, EachChangeIsAppliedAndStoredAtOnceWithoutClosingTheScreen) {
    SettingPanel* panel = nullptr;
    // The lambda fills `panel` through its reference capture, so the pointer is null until the
    // scene has run the lambda.
    testsupport::UiScene scene([&] { panel = SettingsScreen::Build(); });
    scene.Step(2);
    panel->Open();
    scene.Step(30);
    engine::SaveStore& save = SaveData::Store();

    Option<AudioSliderOption>(*panel, PersistIdentifier::SETTING_MUSIC_VOLUME)->slider->SetValue(0.5f);
    float dB = 0;
    ASSERT_TRUE(engine::AudioSystem::Get().mixer().GetFloat("SETTING_MUSIC_VOLUME", dB));
    // The slider's linear 0.5 becomes 20·log10(0.5) = -6.02 dB on the mixer, while the store keeps
    // the linear 0.5.
    EXPECT_NEAR(dB, -6.02f, 0.01f);
    // The fallback of -1 differs from the expected value, so a key that was not written fails here
    // instead of passing by its default.
    EXPECT_FLOAT_EQ(save.LoadFloat("SETTING_MUSIC_VOLUME", -1), 0.5f);

    auto* speed = Option<FloatSliderOption>(*panel, PersistIdentifier::SETTING_NOTE_SPEED);
    speed->slider->SetValue(2.5f);
    EXPECT_EQ(speed->parameterText->text, "2.5s");
    auto* offset = Option<FloatSliderOption>(*panel, PersistIdentifier::SETTING_AUDIO_OFFSET);
    // The offset is kept in whole milliseconds: 23.4 is shown with its sign as +23ms and stored as
    // 23.0, so the label and the stored value agree.
    offset->slider->SetValue(23.4f);
    EXPECT_EQ(offset->parameterText->text, "+23ms");
    EXPECT_FLOAT_EQ(save.LoadFloat("SETTING_AUDIO_OFFSET", 0), 23.0f);

    // The frame rates of the desktop, each button storing its own index.
    auto* fps = Option<ChoiceOption>(*panel, PersistIdentifier::SETTING_FRAME_RATE);
    // The position in this array is the button's index and also the number stored, so a new rate
    // in the middle would change the meaning of choices already saved.
    const int rates[] = {30,  60,  engine::Application::DISPLAY_REFRESH,
                         144, 240, engine::Application::UNLIMITED};
    // Must hold before the loop, which indexes both lists with the same choice.
    ASSERT_EQ(fps->buttonList.size(), std::size(rates));
    // The order is mixed so that each press has to change the rate left by the one before. Choice
    // 3, for example, sets 144 as the target rate but stores 3.
    for (int choice : {3, 5, 2, 4, 1, 0}) {
        fps->buttonList[static_cast<size_t>(choice)]->onClick.Invoke();
        EXPECT_EQ(engine::Application::targetFrameRate(), rates[choice]) << choice;
        EXPECT_EQ(save.LoadInt("SETTING_FRAME_RATE", -1), choice);
    }

    // Reduced flashing is off until the player asks for it.
    auto* flashing = Option<ChoiceOption>(*panel, PersistIdentifier::SETTING_REDUCE_FLASHING);
    // Nothing has been stored for this row yet, so index 0, the off choice, comes from the row's
    // own default.
    EXPECT_EQ(flashing->currentValue, 0);
    EXPECT_FALSE(FlashSafety::Reduced());
    flashing->buttonList[1]->onClick.Invoke();
    EXPECT_EQ(save.LoadInt("SETTING_REDUCE_FLASHING", -1), 1);
    EXPECT_TRUE(FlashSafety::Reduced());

    // Index 2 of the list is Japanese. The row has to switch the language and store the index in
    // the same call, as no frame is stepped before the checks.
    Option<LanguageDropdownOption>(*panel, PersistIdentifier::SETTING_LANGUAGE)->dropdown->SetValue(2);
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::Japanese);
    EXPECT_EQ(save.LoadInt("SETTING_LANGUAGE", -1), 2);
}

TEST_F(SettingsScreenTest, AStoredLanguageIndexNamingNoLanguageShowsAndStoresEnglish) {
    SettingPanel* panel = nullptr;
    testsupport::UiScene scene([&] {
        // Stored before Build so that the screen already finds the bad index when it starts. 9
        // names no language and has to fall back to index 0.
        SaveData::Store().SaveInt("SETTING_LANGUAGE", 9);
        panel = SettingsScreen::Build();
    });
    scene.Step(2);
    auto* language = Option<LanguageDropdownOption>(*panel, PersistIdentifier::SETTING_LANGUAGE);
    EXPECT_EQ(language->dropdown->value(), 0);
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::English);
    // The 9 itself must be replaced in the store. Showing English while leaving 9 behind would
    // pass the two checks above but fail this one.
    EXPECT_EQ(SaveData::Store().LoadInt("SETTING_LANGUAGE", -1), 0);
}

TEST_F(SettingsScreenTest, ACalibrationFedTapsTwentyThreeMillisecondsLateProposesAndAppliesPlusTwentyThree) {
    SettingPanel* panel = nullptr;
    testsupport::UiScene scene([&] { panel = SettingsScreen::Build(); });
    scene.Step(2);
    auto* calibration = dynamic_cast<CalibrationPanel*>(panel->calibrationPanel.Get());
    ASSERT_NE(calibration, nullptr);
    calibration->Open();
    calibration->StartRun();
    // The session is read again after the run has ended, so this reference relies on the panel
    // keeping the same session object once running() turns false.
    const CalibrationSession& run = *calibration->session();
    engine::InputSystem& input = engine::InputSystem::Get();
    for (int beat = 0; beat < run.beats(); ++beat) {
        // The instant on the platform clock at which the click is heard, plus the player's lateness.
        auto due = [&] {
            // The click time is on the audio clock and key events are on the platform clock, so
            // the current difference between the two is added. With a click at 2.000, an audio
            // clock of 1.500 and a platform clock of 10.500, the tap is due at 2.023 + 9.000 =
            // 11.023. It is worked out anew on each call because both clocks move as the scene
            // steps.
            return run.ClickSeconds(beat) + 0.023 + (scene.platform.Now() - engine::AudioSettings::dspTime());
        };
        while (due() > scene.platform.Now() + scene.platform.frameSeconds()) scene.Step();
        // The wait above ends once the tap falls within the coming frame. The key is then queued
        // ahead with its exact time, so the measured lateness comes from the event's timestamp and
        // not from where the frame happens to begin.
        input.QueueKey(engine::Key::SPACE, true, due());
        scene.Step();
        // The key has to come up again, or the next beat's press would not be a new press.
        input.QueueKey(engine::Key::SPACE, false, scene.platform.Now());
        scene.Step();
        if (beat == 0) {
            // The lateness of a single tap is shown at once, before the run has enough taps to
            // propose anything.
            EXPECT_EQ(calibration->tapText->text, "+23 ms");
        }
    }
    // Gives the run time to finish by itself after the last tap; nothing here stops it.
    scene.StepSeconds(1.0);
    EXPECT_FALSE(calibration->running());
    // One error per beat shows that no tap was dropped or counted twice.
    ASSERT_EQ(run.ErrorsMs().size(), static_cast<size_t>(run.beats()));
    EXPECT_NEAR(run.ProposedOffsetMs(), 23.0, 1.0);
    // All the taps are equally late, so the spread shown after the ± is zero.
    EXPECT_EQ(calibration->resultText->text, "+23 ms  ± 0 ms");
    calibration->applyButton->onClick.Invoke();
    EXPECT_FLOAT_EQ(SaveData::Store().LoadFloat("SETTING_AUDIO_OFFSET", 0), 23.0f);
    // The settings row shows it and closing the settings keeps it.
    EXPECT_EQ(Option<FloatSliderOption>(*panel, PersistIdentifier::SETTING_AUDIO_OFFSET)->parameterText->text,
              "+23ms");
    // If closing wrote back an offset remembered from before the run, the read after it would no
    // longer give 23.
    panel->Close();
    EXPECT_FLOAT_EQ(SaveData::Store().LoadFloat("SETTING_AUDIO_OFFSET", 0), 23.0f);
}

TEST_F(SettingsScreenTest, ARowWaitsForTheNextKeyBindsItAndTheScreenReenablesThePlayerMapHoweverItCloses) {
    SettingPanel* panel = nullptr;
    testsupport::UiScene scene([&] { panel = SettingsScreen::Build(); });
    scene.Step(2);
    auto* keys = dynamic_cast<KeyBindingPanel*>(panel->keyBindingPanel.Get());
    ASSERT_NE(keys, nullptr);
    keys->Open();
    scene.Step(2);
    auto* row = keys->lanes[0]->GetComponent<ControlRebindingUI>();
    ButtonRemapScreenController* controller = row->controller.Get();
    // The player map is off while the panel is open. The checks after Close below depend on it
    // having been off here, since otherwise "enabled again" would prove nothing.
    EXPECT_FALSE(controller->playerActionMap->enabled());
    EXPECT_EQ(row->m_Text->text, "D");

    row->m_Button->onClick.Invoke();
    EXPECT_EQ(row->m_Text->text, "?");
    row->m_Button->onClick.Invoke();  // a second press while waiting changes nothing
    EXPECT_TRUE(row->waiting());
    scene.Press(engine::Key::A);
    // The new key is not taken in the same instant as the press, so a short time is stepped before
    // the wait is checked.
    scene.StepSeconds(0.2);
    EXPECT_FALSE(row->waiting());
    EXPECT_EQ(row->m_Text->text, "A");
    // The bindings are saved as one string, so the test looks for the key's control path inside it
    // and does not compare the whole text.
    EXPECT_NE(SaveData::Store().LoadString("rebinds", "").find("<Keyboard>/a"), std::string::npos);

    // Escape gives up a wait and keeps the key.
    row->m_Button->onClick.Invoke();
    scene.Press(engine::Key::ESCAPE);
    scene.Step(2);
    EXPECT_FALSE(row->waiting());
    EXPECT_EQ(row->m_Text->text, "A");

    // Closed without OK: the map plays again.
    keys->Close();
    scene.StepSeconds(0.5);
    EXPECT_TRUE(controller->playerActionMap->enabled());
    keys->Open();
    scene.Step(2);
    controller->resetButton->onClick.Invoke();
    EXPECT_EQ(row->m_Text->text, "D");
    // A newly built action set shows what the next start would load. Its first lane resolving to D
    // means the reset reached the saved bindings and not just the label and the map of this
    // screen.
    engine::InputActionAsset next;
    PlayerActionSet::Build(next);
    EXPECT_EQ(PlayerActionSet::Lane(next, 0)->bindings()[0].effectivePath(), "<Keyboard>/d");
}

TEST_F(SettingsScreenTest, AGuestSeesTheLinkButtonsAndACancelledLinkClosesItsLoadingPopupAndSaysSo) {
    SettingPanel* panel = nullptr;
    testsupport::UiScene scene([&] {
        // The login method and id are stored before Build, so the screen has them when it decides
        // which link buttons to show.
        SaveData::Store().SaveInt("LOGIN_METHOD", static_cast<int>(LoginMethod::DEVICE));
        SaveData::Store().SaveString("PLAYFAB_ID", "ABC123");
        panel = SettingsScreen::Build();
    });
    scene.Step(2);
    EXPECT_EQ(panel->playerIdText->text, "Player ID: ABC123");
    ASSERT_TRUE(panel->buttonLinkGoogle->gameObject().activeSelf());
    // This handler answers inside the call itself, with success false and the error "Canceled".
    // The panel must therefore cope with an answer that arrives before LinkGoogleAccount has
    // returned.
    SocialIdentity::Current().google = [](SocialIdentity::Answer answer) {
        answer({false, "", "", "", "Canceled"});
    };
    panel->LinkGoogleAccount();
    scene.StepSeconds(0.5);
    // Exactly one popup may be left: the loading popup has gone and the message about the failure
    // has taken its place.
    ASSERT_EQ(scene.spawner().popups.size(), 1u);
    auto* popup = scene.spawner().popups[0]->GetComponent<SimplePopupPanel>();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->contentText->text.find("Google"), std::string::npos);
    // A failed link must leave the player a guest, so the stored method is still DEVICE.
    EXPECT_EQ(SaveData::Store().LoadInt("LOGIN_METHOD", 0), static_cast<int>(LoginMethod::DEVICE));
}

TEST_F(SettingsScreenTest, APlayerSignedInByAServiceSeesNoLinkButton) {
    // Each method gets its own scene, because the stored login has to be in place before the
    // screen is built.
    for (LoginMethod method :
         {LoginMethod::FACEBOOK, LoginMethod::GOOGLE, LoginMethod::APPLE, LoginMethod::DEBUG}) {
        SettingPanel* panel = nullptr;
        testsupport::UiScene scene([&] {
            SaveData::Store().SaveInt("LOGIN_METHOD", static_cast<int>(method));
            panel = SettingsScreen::Build();
        });
        scene.Step(2);
        for (auto* b : {&panel->buttonLinkFacebook, &panel->buttonLinkGoogle, &panel->buttonLinkApple})
            EXPECT_FALSE((*b)->gameObject().activeSelf()) << static_cast<int>(method);
    }
}

TEST_F(SettingsScreenTest, EscapeClosesTheSubScreenThenTheSettingsThenAsksToQuit) {
    SettingPanel* panel = nullptr;
    testsupport::UiScene scene([&] { panel = SettingsScreen::Build(); });
    scene.Step(2);
    panel->Open();
    scene.StepSeconds(0.5);
    // The sub-screen is opened on top of the settings, so two layers are open and Escape has to
    // take them off from the top, one per press.
    panel->keyBindingPanel->Open();
    scene.StepSeconds(0.5);
    scene.Press(engine::Key::ESCAPE);
    scene.StepSeconds(0.5);
    // Both windows are checked, since an Escape handled by both layers would close the settings
    // along with the sub-screen.
    EXPECT_FALSE(panel->keyBindingPanel->Window()->activeSelf());
    EXPECT_TRUE(panel->Window()->activeSelf());
    scene.Press(engine::Key::ESCAPE);
    scene.StepSeconds(0.5);
    EXPECT_FALSE(panel->Window()->activeSelf());
    // Closing the two layers must not have raised the quit prompt as well; it belongs to the next
    // Escape, when nothing is left to close.
    EXPECT_TRUE(scene.spawner().popups.empty());
    scene.Press(engine::Key::ESCAPE);
    ASSERT_EQ(scene.spawner().popups.size(), 1u);
    EXPECT_NE(scene.spawner().popups[0]->GetComponent<TwoChoicePopupPanel>(), nullptr);
}

TEST_F(SettingsScreenTest, TheEscapePanelOpensTheSettingsAndTogglesTheQuitPrompt) {
    EscapePanel* escape = nullptr;
    SettingPanel* panel = nullptr;
    testsupport::UiScene scene([&] {
        panel = SettingsScreen::Build();
        escape = engine::GameObject::Create("EscapePanel")->AddComponent<EscapePanel>();
        escape->settingPanel = panel;
    });
    scene.Step(2);
    escape->OpenAdapt();
    scene.Step(20);
    EXPECT_TRUE(panel->Window()->activeSelf());
    escape->ShowQuitPopup();
    scene.Step();
    ASSERT_NE(escape->twoChoicePopup.Get(), nullptr);
    // `twoChoicePopup` is the panel's memory of an open prompt: when it is set, the call closes
    // the prompt instead of opening a second one. It has to read null after the close, or the
    // third call below would not open a new prompt.
    escape->ShowQuitPopup();  // the second call closes it
    scene.StepSeconds(0.5);
    EXPECT_EQ(escape->twoChoicePopup.Get(), nullptr);
    escape->ShowQuitPopup();
    scene.Step();
    ASSERT_NE(escape->twoChoicePopup.Get(), nullptr);
    escape->twoChoicePopup->buttonYes->onClick.Invoke();
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(SettingsScreenTest, TheArrowsWalkEveryRowEnterWorksEachControlAndClosingGivesTheKeysBackToTheOpener) {
    SettingPanel* panel = nullptr;
    engine::Button* gear = nullptr;
    testsupport::UiScene scene([&] {
        SaveData::Store().SaveInt("LOGIN_METHOD", static_cast<int>(LoginMethod::DEVICE));  // every row shown
        panel = SettingsScreen::Build();
        engine::GameObject* menu = scenes::UiKit::Canvas("MenuCanvas", 0);
        gear = scenes::UiKit::Button("Gear", menu, scenes::UiKit::Layout().Element("popupButton"), {760, 480},
                                     nullptr, "⚙");
        gear->onClick.AddListener([] { SettingPanel::OpenSettings(); });
    });
    scene.Step(2);
    engine::EventSystem& events = engine::EventSystem::Get();
    auto selectedRow = [&] { return RowOf(*panel, events.selected()); };
    // Walks up or down to the control's row first, then tries left and then right along it. The
    // limits on the loops turn an unreachable control into a false result instead of an endless
    // walk. It is used for buttons here, because Left and Right on a slider would change its
    // value.
    auto walkTo = [&](const engine::Selectable* control) {
        const int row = RowOf(*panel, control);
        for (int i = 0; i < 20 && selectedRow() != row; ++i)
            scene.Press(selectedRow() < row ? engine::Key::DOWN_ARROW : engine::Key::UP_ARROW);
        for (int i = 0; i < 10 && events.selected() != control; ++i) scene.Press(engine::Key::LEFT_ARROW);
        for (int i = 0; i < 10 && events.selected() != control; ++i) scene.Press(engine::Key::RIGHT_ARROW);
        return events.selected() == control;
    };
    events.SetSelected(gear, true);
    scene.Press(engine::Key::ENTER);
    scene.StepSeconds(0.3);
    ASSERT_TRUE(panel->Window()->activeSelf());
    ASSERT_EQ(selectedRow(), 0) << "the keys start on the first row";
    EXPECT_TRUE(events.showSelection());

    // Down visits every row once, top to bottom, and stays on the last; Up goes back the same way.
    const int rows = static_cast<int>(panel->navigation.rows.size());
    // Presses Down once more than there are rows below the first. With 10 rows the ninth press
    // reaches row 9, and the tenth must leave the selection there and not wrap round to 0.
    for (int r = 1; r <= rows; ++r) {
        scene.Press(engine::Key::DOWN_ARROW);
        EXPECT_EQ(selectedRow(), std::min(r, rows - 1)) << "down to row " << r;
    }
    // Starts one above the last row and runs on to -1, so the final press is made on row 0 and
    // must stay there.
    for (int r = rows - 2; r >= -1; --r) {
        scene.Press(engine::Key::UP_ARROW);
        EXPECT_EQ(selectedRow(), std::max(r, 0)) << "up to row " << r;
    }

    // Left and Right move a slider's value and keep the selection on it.
    engine::Slider* master =
        Option<AudioSliderOption>(*panel, PersistIdentifier::SETTING_MASTER_VOLUME)->slider.Get();
    // The walk up ended on the first row, which has to be the master volume for the next key to
    // reach it. Starting from 0.5 makes one press a visible step of 0.1 to 0.6, clear of both
    // ends.
    master->SetValue(0.5f);
    scene.Press(engine::Key::RIGHT_ARROW);
    EXPECT_NEAR(master->value(), 0.6f, 1e-4f);
    EXPECT_EQ(events.selected(), master);

    // Along a row of choices they move between the choices; Enter chooses.
    auto* effects = Option<ChoiceOption>(*panel, PersistIdentifier::SETTING_VFX);
    ASSERT_TRUE(walkTo(effects->buttonList[0].Get()));
    scene.Press(engine::Key::ENTER);
    EXPECT_EQ(SaveData::Store().LoadInt("SETTING_VFX", -1), 0);
    scene.Press(engine::Key::RIGHT_ARROW);
    EXPECT_EQ(events.selected(), effects->buttonList[1].Get());
    scene.Press(engine::Key::ENTER);
    EXPECT_EQ(SaveData::Store().LoadInt("SETTING_VFX", -1), 1);

    // The language list is a row of its own: Enter opens it, Down and Enter choose, the list closes.
    engine::Dropdown* languages =
        Option<LanguageDropdownOption>(*panel, PersistIdentifier::SETTING_LANGUAGE)->dropdown.Get();
    scene.Press(engine::Key::DOWN_ARROW);
    // Also shows that the selection leaves a row of choices from its second button, not just from
    // the first.
    ASSERT_EQ(events.selected(), languages) << "straight below the effects";
    scene.Press(engine::Key::ENTER);
    ASSERT_TRUE(languages->isOpen());
    // The open list starts on the current language, English at index 0, so one Down lands on
    // German at index 1.
    scene.Press(engine::Key::DOWN_ARROW);
    scene.Press(engine::Key::ENTER);
    EXPECT_FALSE(languages->isOpen());
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::German);
    // The selection must return to the dropdown itself, since the list entry that had it is no
    // longer open.
    EXPECT_EQ(events.selected(), languages);
    EXPECT_TRUE(events.showSelection()) << "the keys' selection stays drawn";

    // A sub-screen takes the keys on its first control and gives them back to its button when it closes.
    engine::Selectable* openKeys =
        panel->Window()->FindChild("OpenKeyBindings")->GetComponent<engine::Button>();
    ASSERT_TRUE(walkTo(openKeys));
    scene.Press(engine::Key::ENTER);
    scene.StepSeconds(0.3);
    ASSERT_TRUE(panel->keyBindingPanel->Window()->activeSelf());
    EXPECT_EQ(events.selected(),
              dynamic_cast<KeyBindingPanel*>(panel->keyBindingPanel.Get())->firstControl.Get());
    scene.Press(engine::Key::ESCAPE);
    scene.StepSeconds(0.5);
    EXPECT_FALSE(panel->keyBindingPanel->Window()->activeSelf());
    // Escape closes the sub-screen alone, and the selection goes back to the button that opened it
    // and not to the first row.
    EXPECT_EQ(events.selected(), openKeys);

    // Closing the settings gives the keys back to the button that opened them, outlined as they were.
    scene.Press(engine::Key::ESCAPE);
    scene.StepSeconds(0.5);
    EXPECT_FALSE(panel->Window()->activeSelf());
    EXPECT_EQ(events.selected(), gear);
    EXPECT_TRUE(events.showSelection());
    scene.Press(engine::Key::DOWN_ARROW);
    // Any control will do here, the gear included; what matters is that the selection is not lost.
    EXPECT_NE(events.selected(), nullptr) << "the keys go on from the gear";
}

}  // namespace
