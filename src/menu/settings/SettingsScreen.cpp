#include "menu/settings/SettingsScreen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/SharedAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "kit/ControlKit.h"
#include "kit/UiKit.h"
#include "menu/LocalizedMenuText.h"
#include "menu/settings/AudioSliderOption.h"
#include "menu/settings/ButtonRemapScreenController.h"
#include "menu/settings/CalibrationPanel.h"
#include "menu/settings/ChoiceOption.h"
#include "menu/settings/ControlRebindingUI.h"
#include "menu/settings/FPSChoiceOption.h"
#include "menu/settings/FloatSliderOption.h"
#include "menu/settings/KeyBindingPanel.h"
#include "menu/settings/LanguageDropdownOption.h"
#include "menu/settings/NavigationGrid.h"
#include "menu/settings/PlayerActionSet.h"
#include "menu/settings/SettingPanel.h"
#include "menu/settings/VFXChoiceOption.h"
#include "ui/EscapeQuit.h"
#include "ui/SfxLibrary.h"

namespace {

using scenes::ControlKit;
using scenes::HudElement;
using scenes::UiKit;

const engine::Color TRACK{0.2f, 0.18f, 0.22f, 1};
const engine::Color FILL{0.9f, 0.16f, 0.12f, 1};
const engine::Color HANDLE{1.0f, 0.84f, 0.72f, 1};

// Eleven rows between the player id and the buttons.
constexpr float ROW_TOP = 310, ROW_STEP = 62;
constexpr float LABEL_X = -430, CONTROL_X = 170, VALUE_X = 560, CONTROL_WIDTH = 520;

HudElement Style(engine::Vector2 pos, engine::Vector2 size, float fontSize, engine::Color color,
                 const char* font = "DejaVuSans-Bold") {
    HudElement e;
    e.pos = pos;
    e.size = size;
    e.fontSize = fontSize;
    e.color = color;
    e.font = font;
    return e;
}

HudElement ButtonStyle(engine::Vector2 size) {
    HudElement e = UiKit::Layout().Element("popupButton");
    e.size = size;
    e.fontSize = 30;
    return e;
}

using Word = std::optional<WordIDs>;

engine::Button* Btn(const char* name, engine::GameObject* parent, const HudElement& style,
                    engine::Vector2 pos, Word word, const std::string& text = {}) {
    return UiKit::Button(name, parent, style, pos, word ? &*word : nullptr, text);
}

float RowY(int row) {
    return ROW_TOP - ROW_STEP * static_cast<float>(row);
}

// A window with a dimmed backdrop that takes the pointer, the way a popup covers what is under it.
engine::GameObject* Window(const char* name, engine::GameObject* panelObject, engine::Vector2 size) {
    engine::GameObject* window = UiKit::Object("Window", panelObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    UiKit::Panel("Backdrop", window, {0, 0}, {4000, 2400}, {0, 0, 0, 0.62f}, true);
    HudElement frame = UiKit::Layout().Element("popupFrame");
    frame.size = size;
    UiKit::Frame(name, window, frame);
    return window;
}

// A row's label: the shared table's `word`, or without one the menu's own text `menuKey`; either follows
// the language.
engine::Text* RowLabel(engine::GameObject* window, int row, Word word, const std::string& menuKey = {}) {
    const HudElement style =
        Style({LABEL_X, RowY(row)}, {520, 60}, 32, {0.93f, 0.91f, 0.94f, 1}, "DejaVuSans");
    if (word) return UiKit::LocalizedLabel("RowLabel", window, style, *word);
    return LocalizedMenuText::Attach(UiKit::Label("RowLabel", window, style), menuKey);
}

engine::Slider* MakeSlider(const char* name, engine::GameObject* window, int row, float lo, float hi,
                           bool whole) {
    engine::Image* track = UiKit::Panel(name, window, {CONTROL_X, RowY(row)}, {520, 26}, TRACK, true);
    engine::Image* fill = UiKit::Panel("Fill", &track->gameObject(), {0, 0}, {520, 26}, FILL);
    fill->type = engine::ImageType::Filled;
    engine::Image* handle = UiKit::Panel("Handle", &track->gameObject(), {0, 0}, {26, 52}, HANDLE);
    auto* slider = track->gameObject().AddComponent<engine::Slider>();
    slider->targetGraphic = track;
    slider->fillImage = fill;
    slider->handle = &handle->gameObject();
    slider->minValue = lo;
    slider->maxValue = hi;
    slider->wholeNumbers = whole;
    return slider;
}

template <class Option>
Option* SliderRow(engine::GameObject* window, SettingPanel* panel, int row, PersistIdentifier id, Word word,
                  const std::string& menuKey, float lo, float hi, bool whole) {
    RowLabel(window, row, word, menuKey);
    engine::Slider* slider = MakeSlider(ToKey(id).data(), window, row, lo, hi, whole);
    auto* option = slider->gameObject().AddComponent<Option>();
    option->persistIdentifier = id;
    option->slider = slider;
    panel->settingOptions.push_back(option);
    return option;
}

FloatSliderOption* ValueSliderRow(engine::GameObject* window, SettingPanel* panel, int row,
                                  PersistIdentifier id, Word word, const std::string& menuKey, float lo,
                                  float hi, bool whole, float fallback, const char* unit, int decimals,
                                  bool sign) {
    auto* option = SliderRow<FloatSliderOption>(window, panel, row, id, word, menuKey, lo, hi, whole);
    option->defaultValue = fallback;
    option->unit = unit;
    option->decimals = decimals;
    option->showSign = sign;
    option->parameterText = UiKit::Label("Value", window, Style({VALUE_X, RowY(row)}, {200, 60}, 30, HANDLE));
    return option;
}

// A row of choice buttons, labelled by `word` or, without one, by the menu's text `labelKey`, starting
// where the other rows' controls start and `rowWidth` wide (the room of the values column too, for a row
// with many choices). A choice shows its word, else its text as it stands.
template <class Option>
Option* ChoiceRow(engine::GameObject* window, SettingPanel* panel, int row, PersistIdentifier id, Word word,
                  const std::vector<std::pair<Word, std::string>>& choices, const std::string& labelKey = {},
                  float rowWidth = CONTROL_WIDTH) {
    RowLabel(window, row, word, labelKey);
    const float centre = CONTROL_X - CONTROL_WIDTH / 2 + rowWidth / 2;
    auto* holder = UiKit::Object(ToKey(id).data(), window, {centre, RowY(row)}, {rowWidth, 60});
    auto* option = holder->AddComponent<Option>();
    option->persistIdentifier = id;
    const float width = rowWidth / static_cast<float>(choices.size());
    for (size_t i = 0; i < choices.size(); ++i) {
        const float x = -rowWidth / 2 + width * (static_cast<float>(i) + 0.5f);
        engine::Button* b =
            Btn("Choice", holder, ButtonStyle({width - 12, 56}), {x, 0}, choices[i].first, choices[i].second);
        b->gameObject().SetName(std::string(ToKey(id)) + "_" + std::to_string(i));
        option->buttonList.push_back(b);
    }
    panel->settingOptions.push_back(option);
    return option;
}

KeyBindingPanel* BuildKeyBindings(engine::GameObject* canvas) {
    engine::GameObject* panelObject = UiKit::Object("KeyBindingPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = Window("KeyBindingFrame", panelObject, {1000, 760});
    auto* panel = panelObject->AddComponent<KeyBindingPanel>();
    panel->window = window;
    panel->openSFX.sfxToPlay = SfxLibrary::Get("open");
    UiKit::LocalizedLabel("Title", window, Style({0, 300}, {900, 70}, 48, {1.0f, 0.84f, 0.72f, 1}),
                          WordIDs::KEYBINDING);
    auto* controller = window->AddComponent<ButtonRemapScreenController>();
    for (int lane = 0; lane < PlayerActionSet::LANE_COUNT; ++lane) {
        const float y = 190 - 88.0f * static_cast<float>(lane);
        engine::GameObject* row =
            UiKit::Object(("LaneRow" + std::to_string(lane)).c_str(), window, {0, y}, {800, 80});
        UiKit::Label("LaneLabel", row,
                     Style({-200, 0}, {360, 60}, 34, {0.93f, 0.91f, 0.94f, 1}, "DejaVuSans"));
        engine::Button* key = Btn(("LaneKey" + std::to_string(lane)).c_str(), row, ButtonStyle({300, 70}),
                                  {200, 0}, std::nullopt, "");
        auto* rebind = row->AddComponent<ControlRebindingUI>();
        rebind->m_Button = key;
        rebind->controller = controller;
        rebind->lane = lane;
        controller->rows.push_back(rebind);
        panel->lanes.push_back(row);
    }
    controller->statusText =
        UiKit::Label("Status", window, Style({0, -260}, {900, 50}, 30, HANDLE, "DejaVuSans"));
    engine::Button* reset =
        Btn("ResetBindings", window, ButtonStyle({380, 80}), {-210, -330}, WordIDs::KEYBINDING_RESET);
    engine::Button* ok = Btn("KeyBindingOk", window, ButtonStyle({300, 80}), {210, -330}, WordIDs::CONFIRM);
    controller->resetButton = reset;
    controller->okButton = ok;
    engine::Ref<KeyBindingPanel> self(panel);
    ok->onClick.AddListener([self] {
        if (KeyBindingPanel* p = self.Get()) p->Close();
    });
    window->SetActive(false);
    return panel;
}

CalibrationPanel* BuildCalibration(engine::GameObject* canvas) {
    engine::GameObject* panelObject = UiKit::Object("CalibrationPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = Window("CalibrationFrame", panelObject, {1000, 600});
    auto* source = panelObject->AddComponent<engine::AudioSource>();
    source->SetOutputGroup("SFX");
    auto* panel = panelObject->AddComponent<CalibrationPanel>();
    panel->window = window;
    panel->metronome = source;
    UiKit::LocalizedLabel("Title", window, Style({0, 220}, {900, 70}, 48, {1.0f, 0.84f, 0.72f, 1}),
                          WordIDs::SETTING_CALIBRATE);
    UiKit::LocalizedLabel("Hint", window,
                          Style({0, 160}, {900, 50}, 30, {0.75f, 0.72f, 0.8f, 1}, "DejaVuSans"),
                          WordIDs::CALIBRATION_HINT);
    panel->tapText =
        UiKit::Label("TapError", window, Style({0, 90}, {900, 90}, 64, {0.93f, 0.91f, 0.94f, 1}));
    panel->resultText = UiKit::Label("Proposal", window, Style({0, -30}, {900, 70}, 44, HANDLE));
    panel->startButton =
        Btn("CalibrationStart", window, ButtonStyle({260, 80}), {-300, -200}, std::nullopt, "▶");
    panel->applyButton =
        Btn("CalibrationApply", window, ButtonStyle({260, 80}), {0, -200}, std::nullopt, "✓");
    panel->closeButton = Btn("CalibrationClose", window, ButtonStyle({260, 80}), {300, -200}, WordIDs::CLOSE);
    window->SetActive(false);
    return panel;
}

// The settings rows, then the sub-screens' and close buttons, then the account buttons, as the arrows walk
// them; and where each screen's keys start.
void LinkKeys(SettingPanel* panel, KeyBindingPanel* keys, CalibrationPanel* calibration,
              const NavigationGrid::Row& buttons) {
    // The options are kept in the order they load and save in; the screen shows them by their height.
    std::vector<std::pair<float, NavigationGrid::Row>> options;
    for (const auto& option : panel->settingOptions) {
        NavigationGrid::Row row;
        if (auto* slider = dynamic_cast<SliderOption*>(option.Get()))
            row.emplace_back(slider->slider.Get());
        else if (auto* choice = dynamic_cast<ChoiceOption*>(option.Get()))
            row.assign(choice->buttonList.begin(), choice->buttonList.end());
        else if (auto* dropdown = dynamic_cast<DropdownOption*>(option.Get()))
            row.emplace_back(dropdown->dropdown.Get());
        const auto& place = dynamic_cast<const engine::RectTransform&>(option->gameObject().transform());
        options.emplace_back(place.anchoredPosition.y, std::move(row));
    }
    std::stable_sort(options.begin(), options.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    NavigationGrid& grid = panel->navigation;
    for (auto& option : options) grid.rows.push_back(std::move(option.second));
    grid.rows.push_back(buttons);
    grid.rows.push_back({panel->buttonLinkFacebook.Get(), panel->buttonLinkGoogle.Get(),
                         panel->buttonLinkApple.Get(), panel->buttonLogout.Get()});
    panel->firstControl = grid.rows.front().front();
    if (auto* controller = keys->Window()->GetComponent<ButtonRemapScreenController>();
        controller && !controller->rows.empty())
        keys->firstControl = controller->rows.front()->m_Button.Get();
    calibration->firstControl = calibration->startButton.Get();
}

}  // namespace

SettingPanel* SettingsScreen::Build() {
    engine::GameObject* canvas = UiKit::Canvas("SettingsCanvas", SORTING_ORDER);
    engine::GameObject* panelObject = UiKit::Object("SettingPanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = Window("SettingsFrame", panelObject, {1600, 1040});
    auto* panel = panelObject->AddComponent<SettingPanel>();
    panel->window = window;
    panel->openSFX.sfxToPlay = SfxLibrary::Get("open");
    UiKit::LocalizedLabel("Title", window, Style({0, 445}, {1200, 70}, 50, {1.0f, 0.84f, 0.72f, 1}),
                          WordIDs::SETTINGS);
    panel->playerIdText = UiKit::Label(
        "PlayerId", window, Style({0, 370}, {1400, 50}, 28, {0.75f, 0.72f, 0.8f, 1}, "DejaVuSans"));

    using P = PersistIdentifier;
    SliderRow<AudioSliderOption>(window, panel, 0, P::SETTING_MASTER_VOLUME, WordIDs::SETTING_MASTER_VOLUME,
                                 {}, 0, 1, false);
    SliderRow<AudioSliderOption>(window, panel, 1, P::SETTING_MUSIC_VOLUME, WordIDs::SETTING_MUSIC_VOLUME, {},
                                 0, 1, false);
    SliderRow<AudioSliderOption>(window, panel, 2, P::SETTING_SFX_VOLUME, WordIDs::SETTING_SFX_VOLUME, {}, 0,
                                 1, false);
    ValueSliderRow(window, panel, 3, P::SETTING_NOTE_SPEED, WordIDs::SETTING_NOTE_SPEED, {}, 1, 6, false, 3,
                   "s", 1, false);
    ValueSliderRow(window, panel, 4, P::SETTING_AUDIO_OFFSET, WordIDs::SETTING_AUDIO_OFFSET, {}, -200, 200,
                   true, 0, "ms", 0, true);
    ValueSliderRow(window, panel, 5, P::SETTING_VISUAL_OFFSET, WordIDs::SETTING_VISUAL_OFFSET, {}, -200, 200,
                   true, 0, "ms", 0, true);
    // In the order of the stored choice: 30 and 60, then the desktop's display refresh, 144, 240, unlimited.
    ChoiceRow<FPSChoiceOption>(window, panel, 6, P::SETTING_FRAME_RATE, WordIDs::SETTING_FRAME_RATE,
                               {{std::nullopt, "30"},
                                {std::nullopt, "60"},
                                {std::nullopt, "VSync"},
                                {std::nullopt, "144"},
                                {std::nullopt, "240"},
                                {std::nullopt, "∞"}},
                               {}, 780);
    ChoiceRow<VFXChoiceOption>(window, panel, 7, P::SETTING_VFX, WordIDs::SETTING_VFX,
                               {{WordIDs::SETTING_VFX_MINIMAL, ""}, {WordIDs::SETTING_VFX_FULL, ""}});
    auto* hitErrorBar = ChoiceRow<ChoiceOption>(window, panel, 9, P::SETTING_HIT_ERROR_BAR, std::nullopt,
                                                {{std::nullopt, ""}, {std::nullopt, ""}}, "HIT_ERROR_BAR");
    LocalizedMenuText::AttachToButton(hitErrorBar->buttonList[0].Get(), "SETTING_OFF");
    LocalizedMenuText::AttachToButton(hitErrorBar->buttonList[1].Get(), "SETTING_ON");
    ChoiceRow<ChoiceOption>(window, panel, 10, P::SETTING_REDUCE_FLASHING, WordIDs::SETTING_REDUCE_FLASHING,
                            {{WordIDs::NO, ""}, {WordIDs::YES, ""}})
        ->defaultValue = 0;
    RowLabel(window, 8, WordIDs::SETTING_LANGUAGE);
    engine::Dropdown* languages = ControlKit::Dropdown(
        "SETTING_LANGUAGE", window, {CONTROL_X, RowY(8)}, {520, 56},
        {"English", "Deutsch", "日本語", "Español", "Português", "Русский", "Français"}, 420);
    auto* language = languages->gameObject().AddComponent<LanguageDropdownOption>();
    language->persistIdentifier = P::SETTING_LANGUAGE;
    language->dropdown = languages;
    panel->settingOptions.push_back(language);

    // Sub-screens, account links and the way back.
    KeyBindingPanel* keys = BuildKeyBindings(canvas);
    CalibrationPanel* calibration = BuildCalibration(canvas);
    const float y1 = -385, y2 = -470;
    engine::Button* openKeys =
        Btn("OpenKeyBindings", window, ButtonStyle({360, 70}), {-420, y1}, WordIDs::KEYBINDING);
    engine::Button* openCalibration =
        Btn("OpenCalibration", window, ButtonStyle({360, 70}), {0, y1}, WordIDs::SETTING_CALIBRATE);
    engine::Button* close = Btn("CloseSettings", window, ButtonStyle({360, 70}), {420, y1}, WordIDs::CLOSE);
    panel->buttonLinkFacebook =
        Btn("LinkFacebook", window, ButtonStyle({340, 66}), {-560, y2}, WordIDs::LINK_FACEBOOK);
    panel->buttonLinkGoogle =
        Btn("LinkGoogle", window, ButtonStyle({340, 66}), {-190, y2}, WordIDs::LINK_GOOGLE);
    panel->buttonLinkApple = Btn("LinkApple", window, ButtonStyle({340, 66}), {180, y2}, WordIDs::LINK_APPLE);
    panel->buttonLogout = Btn("Logout", window, ButtonStyle({300, 66}), {570, y2}, WordIDs::LOGOUT);

    LinkKeys(panel, keys, calibration, {openKeys, openCalibration, close});

    // Escape closes the open sub-screen, then the settings, before it asks to quit.
    EscapeQuit::CloseOnEscape(panel);
    EscapeQuit::CloseOnEscape(keys);
    EscapeQuit::CloseOnEscape(calibration);
    panel->keyBindingPanel = keys;
    panel->calibrationPanel = calibration;
    engine::Ref<SettingPanel> self(panel);
    engine::Ref<KeyBindingPanel> keysRef(keys);
    engine::Ref<CalibrationPanel> calibrationRef(calibration);
    openKeys->onClick.AddListener([keysRef] {
        if (KeyBindingPanel* k = keysRef.Get()) k->Open();
    });
    openCalibration->onClick.AddListener([calibrationRef] {
        if (CalibrationPanel* c = calibrationRef.Get()) c->Open();
    });
    close->onClick.AddListener([self] {
        if (SettingPanel* p = self.Get()) p->Close();
    });
    panel->buttonLogout->onClick.AddListener([] {
        if (GameManager* shell = GameManager::Instance()) shell->Logout();
    });
    window->SetActive(false);

    // Any screen can ask for the settings through the shared event.
    auto* listener = engine::GameObject::Create("On openSettingsEvent", canvas)
                         ->AddComponent<Quillon::SO::GameEventListener>();
    listener->gameEvent = Quillon::SO::SharedAssets::Event("openSettingsEvent");
    listener->response.Add([] { SettingPanel::OpenSettings(); });
    return panel;
}

void SettingsScreen::OpenButton(engine::GameObject* parent) {
    engine::Button* button =
        Btn("SettingsButton", parent, ButtonStyle({300, 70}), {760, 480}, WordIDs::SETTINGS);
    button->onClick.AddListener([] { SettingPanel::OpenSettings(); });
}
