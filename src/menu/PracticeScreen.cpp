#include "menu/PracticeScreen.h"

#include <string>

#include "core/AssetPaths.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "kit/UiKit.h"
#include "menu/LocalizedMenuText.h"
#include "menu/PracticePanel.h"
#include "ui/EscapeQuit.h"
#include "ui/SfxLibrary.h"

namespace {

using scenes::HudElement;
using scenes::UiKit;

const HudElement& E(const char* name) {
    static const scenes::HudLayout layout =
        scenes::HudLayout::Load(AssetPaths::Root() / "ui" / "practice.json");
    return layout.Element(name);
}

HudElement At(const char* name, engine::Vector2 pos) {
    HudElement e = E(name);
    e.pos = pos;
    return e;
}

// A slider over `track` (its rectangle takes the pointer): a fill from the left and a handle.
engine::Slider* MakeSlider(engine::Image* track, engine::Image* fill, engine::GameObject* handle, float lo,
                           float hi, float keyStep) {
    auto* slider = track->gameObject().AddComponent<engine::Slider>();
    slider->targetGraphic = track;
    if (fill) {
        fill->type = engine::ImageType::Filled;
        slider->fillImage = fill;
    }
    slider->handle = handle;
    slider->minValue = lo;
    slider->maxValue = hi;
    slider->keyStep = keyStep;
    return slider;
}

// A labelled row: its name (the menu's text `labelKey`) on the left, a slider in the middle, its value on
// the right.
engine::Slider* SliderRow(engine::GameObject* window, const char* name, const char* labelKey, float y,
                          float lo, float hi, float keyStep, engine::Text** value) {
    const HudElement& row = E("sliderRow");
    LocalizedMenuText::Attach(
        UiKit::Label("RowLabel", window, At("rowLabel", {row.Number("labelX", -520), y})), labelKey);
    const engine::Vector2 size = row.size;
    engine::Image* track = UiKit::Panel(name, window, {row.pos.x, y}, size, row.color, true);
    engine::Image* fill =
        UiKit::Panel("Fill", &track->gameObject(), {0, 0}, size, row.ColorOf("fill", row.color));
    engine::Image* handle =
        UiKit::Panel("Handle", &track->gameObject(), {0, 0}, row.VectorOf("handleSize", {26, 52}),
                     row.ColorOf("handle", row.color));
    *value = UiKit::Label("Value", window, At("rowValue", {row.Number("valueX", 520), y}));
    return MakeSlider(track, fill, &handle->gameObject(), lo, hi, keyStep);
}

}  // namespace

PracticePanel* PracticeScreen::Build() {
    engine::GameObject* canvas = UiKit::Canvas("PracticeCanvas", SORTING_ORDER);
    engine::GameObject* panelObject = UiKit::Object("PracticePanel", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* window = UiKit::Object("Window", panelObject, {0, 0}, {1920, 1080});
    window->AddComponent<engine::CanvasGroup>();
    UiKit::Panel("Backdrop", window, {0, 0}, {4000, 2400}, E("backdrop").color, true);
    UiKit::Frame("PracticeFrame", window, E("frame"));
    auto* panel = panelObject->AddComponent<PracticePanel>();
    panel->window = window;
    panel->openSFX.sfxToPlay = SfxLibrary::Get("open");
    panel->titleText = UiKit::Label("Title", window, E("title"));
    LocalizedMenuText::Attach(UiKit::Label("Hint", window, E("hint")), "PRACTICE_HINT");

    // The strip: one bar per share of the track, standing on its base line, under a slider that takes
    // the pointer across the whole strip and shows the part left out dimmed.
    const HudElement& strip = E("strip");
    panel->stripWidth = strip.size.x;
    panel->stripBarMaxHeight = strip.size.y - 20;
    panel->barColor = strip.ColorOf("bar", panel->barColor);
    panel->sectionBarColor = strip.ColorOf("sectionBar", panel->sectionBarColor);
    engine::Image* back = UiKit::Panel("PracticeStrip", window, strip.pos, strip.size, strip.color, true);
    engine::GameObject* bars = UiKit::Object("Bars", &back->gameObject(), {0, 0}, strip.size);
    const float share = strip.size.x / static_cast<float>(STRIP_BARS);
    for (int i = 0; i < STRIP_BARS; ++i) {
        const float x = -strip.size.x / 2 + share * (static_cast<float>(i) + 0.5f);
        engine::Image* bar =
            UiKit::Panel("Bar", bars, {x, -strip.size.y / 2 + 10}, {share - 2, 4}, panel->barColor);
        if (auto* rect = dynamic_cast<engine::RectTransform*>(&bar->gameObject().transform()))
            rect->pivot = {0.5f, 0};  // grows upwards from the base line
        bar->raycastTarget = false;
        panel->stripBars.emplace_back(bar);
    }
    engine::Image* skipped = UiKit::Panel("Skipped", &back->gameObject(), {0, 0}, strip.size,
                                          strip.ColorOf("skipped", strip.color));
    skipped->raycastTarget = false;
    engine::Image* startMarker = UiKit::Panel("StartMarker", &back->gameObject(), {0, 0},
                                              {6, strip.size.y + 24}, strip.ColorOf("marker", strip.color));
    startMarker->raycastTarget = false;
    panel->startSlider = MakeSlider(back, skipped, &startMarker->gameObject(), 0, 1, 1);
    engine::Image* loopEnd = UiKit::Panel("LoopEndMarker", &back->gameObject(), {0, 0},
                                          {6, strip.size.y + 24}, strip.ColorOf("loopMarker", strip.color));
    loopEnd->raycastTarget = false;
    panel->loopEndMarker = loopEnd;
    panel->startText = UiKit::Label("Start", window, E("startText"));
    panel->lengthText = UiKit::Label("Length", window, E("lengthText"));

    engine::Text* rateValue = nullptr;
    engine::Text* loopValue = nullptr;
    const HudElement& rows = E("sliderRow");
    panel->rateSlider = SliderRow(window, "RateSlider", "PRACTICE_RATE", rows.pos.y, 0.5f, 1.5f,
                                  PracticePanel::RATE_STEP, &rateValue);
    panel->rateText = rateValue;
    panel->loopSlider = SliderRow(window, "LoopSlider", "PRACTICE_LOOP_LENGTH",
                                  rows.pos.y - rows.Number("step", 90), 1, 30, 0.5f, &loopValue);
    panel->loopText = loopValue;

    const HudElement& buttons = E("button");
    const float buttonsY = buttons.pos.y;
    panel->loopButton = UiKit::Button("LoopButton", window, buttons, {-420, buttonsY}, nullptr, "");
    engine::Button* start = LocalizedMenuText::AttachToButton(
        UiKit::Button("StartPracticeButton", window, E("startButton"), {0, buttonsY}, nullptr, ""),
        "PRACTICE_BEGIN");
    panel->startButton = start;
    const WordIDs closeWord = WordIDs::CLOSE;
    engine::Button* close =
        UiKit::Button("ClosePracticeButton", window, buttons, {420, buttonsY}, &closeWord);

    engine::Ref<PracticePanel> self(panel);
    const auto refresh = [self](float) {
        if (PracticePanel* p = self.Get()) p->Refresh();
    };
    panel->startSlider->onValueChanged.AddListener(refresh);
    panel->rateSlider->onValueChanged.AddListener(refresh);
    panel->loopSlider->onValueChanged.AddListener(refresh);
    panel->loopButton->onClick.AddListener([self] {
        if (PracticePanel* p = self.Get()) p->ToggleLoop();
    });
    start->onClick.AddListener([self] {
        if (PracticePanel* p = self.Get()) p->StartPractice();
    });
    close->onClick.AddListener([self] {
        if (PracticePanel* p = self.Get()) p->Close();
    });
    EscapeQuit::CloseOnEscape(panel);
    window->SetActive(false);
    return panel;
}

engine::Button* PracticeScreen::OpenButton(engine::GameObject* parent, const HudElement& style,
                                           std::function<std::shared_ptr<const Track>()> shown) {
    engine::Button* button = LocalizedMenuText::AttachToButton(
        UiKit::Button("PracticeButton", parent, style, style.pos, nullptr, ""), "PRACTICE");
    button->onClick.AddListener([shown = std::move(shown)] {
        PracticePanel* panel = PracticePanel::Instance();
        std::shared_ptr<const Track> track = shown ? shown() : nullptr;
        if (panel && track) panel->OpenFor(std::move(track));
    });
    return button;
}
