#include "menu/PracticePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GameManager.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/Conductor.h"
#include "menu/MenuTexts.h"
#include "menu/MenuUIController.h"
#include "records/Track.h"
#include "records/TrackData.h"

namespace {

engine::Ref<PracticePanel> instance;

// The strip spans the chart and the silence after its last note that the track's audio has.
constexpr double TAIL_SECONDS = 2;

float Snap(float value, float step) {
    return std::round(value / step) * step;
}

engine::RectTransform* Rect(engine::Component* c) {
    return c ? dynamic_cast<engine::RectTransform*>(&c->gameObject().transform()) : nullptr;
}

}  // namespace

PracticePanel* PracticePanel::Instance() {
    return instance.Get();
}

void PracticePanel::Awake() {
    MainPanel::Awake();
    if (!instance) instance = this;
}

void PracticePanel::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

std::vector<float> PracticePanel::NoteDensity(const Vellum::Music::Data::TrackData& chart, int bins,
                                              double seconds) {
    std::vector<float> density(static_cast<size_t>(std::max(bins, 0)), 0.0f);
    if (density.empty() || !(seconds > 0)) return density;
    for (const auto& note : chart.notes) {
        const double share = static_cast<double>(note.offsetSeconds) / seconds;
        if (share < 0 || share >= 1) continue;
        density[static_cast<size_t>(share * bins)] += 1;
    }
    const float busiest = *std::max_element(density.begin(), density.end());
    if (busiest > 0)
        for (float& d : density) d /= busiest;
    return density;
}

std::string PracticePanel::FormatSeconds(double seconds) {
    seconds = std::max(0.0, seconds);
    const int minutes = static_cast<int>(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - minutes * 60.0);
    return text;
}

void PracticePanel::OpenFor(std::shared_ptr<const Track> shown) {
    track = std::move(shown);
    if (!track) return;
    std::shared_ptr<Vellum::Music::Data::TrackData> chart;
    if (track->trackDataText)
        if (auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromTextAsset(*track->trackDataText))
            chart = *parsed;
    trackSeconds = 1;
    if (chart)
        for (const auto& note : chart->notes)
            trackSeconds = std::max(
                trackSeconds, static_cast<double>(note.offsetSeconds + note.longNoteDuration) + TAIL_SECONDS);
    const std::vector<float> density =
        chart ? NoteDensity(*chart, static_cast<int>(stripBars.size()), trackSeconds)
              : std::vector<float>(stripBars.size(), 0.0f);
    for (size_t i = 0; i < stripBars.size(); ++i) {
        engine::RectTransform* rect = Rect(stripBars[i].Get());
        // Even an empty share shows a sliver, so the strip reads as the whole track.
        if (rect) rect->sizeDelta.y = 4 + (stripBarMaxHeight - 4) * density[i];
    }
    if (engine::Text* t = titleText.Get()) t->text = MenuTexts::Get("PRACTICE") + " · " + track->title;
    if (engine::Text* t = lengthText.Get()) t->text = FormatSeconds(trackSeconds);
    if (engine::Slider* s = startSlider.Get()) {
        s->minValue = 0;
        // A start at the very end would leave nothing to play (or to loop).
        s->maxValue = static_cast<float>(std::max(0.0, trackSeconds - MIN_PLAY_SECONDS));
        s->keyStep = 1;
        s->SetValue(0, false);
    }
    if (engine::Slider* s = rateSlider.Get()) s->SetValue(1, false);
    if (engine::Slider* s = loopSlider.Get()) s->SetValue(DEFAULT_LOOP_SECONDS, false);
    loop = false;
    Refresh();
    Open();
    if (engine::Button* start = startButton.Get()) engine::EventSystem::Get().SetSelected(start);
}

Vellum::Music::PracticeSetup PracticePanel::Setup() const {
    Vellum::Music::PracticeSetup setup;
    if (const engine::Slider* s = rateSlider.Get()) setup.rate = static_cast<double>(s->value());
    if (const engine::Slider* s = startSlider.Get()) setup.startSeconds = static_cast<double>(s->value());
    if (loop) {
        setup.loopStartSeconds = setup.startSeconds;
        const double length = loopSlider ? static_cast<double>(loopSlider->value()) : DEFAULT_LOOP_SECONDS;
        setup.loopEndSeconds = std::min(setup.startSeconds + length, trackSeconds);
    }
    return setup;
}

void PracticePanel::ToggleLoop() {
    loop = !loop;
    Refresh();
}

void PracticePanel::Refresh() {
    if (engine::Slider* s = rateSlider.Get()) s->SetValue(Snap(s->value(), RATE_STEP), false);
    if (engine::Slider* s = startSlider.Get()) s->SetValue(Snap(s->value(), START_STEP_SECONDS), false);
    if (engine::Slider* s = loopSlider.Get()) s->SetValue(Snap(s->value(), 0.5f), false);
    const Vellum::Music::PracticeSetup setup = Setup();
    const double end = setup.loopEndSeconds.value_or(trackSeconds);

    // The bars the practice will play stand out.
    for (size_t i = 0; i < stripBars.size(); ++i) {
        engine::Image* bar = stripBars[i].Get();
        if (!bar) continue;
        const double from = trackSeconds * static_cast<double>(i) / static_cast<double>(stripBars.size());
        const double to = trackSeconds * static_cast<double>(i + 1) / static_cast<double>(stripBars.size());
        bar->color = (to > setup.startSeconds && from < end) ? sectionBarColor : barColor;
    }
    if (engine::RectTransform* marker = Rect(loopEndMarker.Get())) {
        loopEndMarker->gameObject().SetActive(loop);
        marker->anchoredPosition.x = static_cast<float>(-stripWidth / 2 + stripWidth * end / trackSeconds);
    }
    if (engine::Slider* s = loopSlider.Get()) s->interactable = loop;

    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f×", setup.rate);
    if (engine::Text* t = rateText.Get()) t->text = rate;
    if (engine::Text* t = startText.Get())
        t->text = MenuTexts::Get("PRACTICE_START") + " " + FormatSeconds(setup.startSeconds);
    if (engine::Text* t = loopText.Get()) {
        char length[32];
        std::snprintf(length, sizeof length, "%.1f s", end - setup.startSeconds);
        t->text = loop ? FormatSeconds(setup.startSeconds) + " – " + FormatSeconds(end) + " (" + length + ")"
                       : MenuTexts::Get("PRACTICE_LOOP_OFF");
    }
    if (engine::Button* b = loopButton.Get())
        if (engine::GameObject* label = b->gameObject().FindChild("Label"))
            if (auto* text = label->GetComponent<engine::Text>())
                text->text = MenuTexts::Get(loop ? "PRACTICE_LOOP_ON" : "PRACTICE_LOOP");
}

void PracticePanel::StartPractice() {
    GameManager* shell = GameManager::Instance();
    MenuUIController* menu = MenuUIController::Instance();
    if (!track || !shell || !menu) return;
    const Vellum::Music::PracticeSetup setup = Setup();
    if (const std::string problem = setup.Problem(); !problem.empty()) {
        engine::Log::Warning("The practice cannot start: " + problem);
        return;
    }
    engine::Log::Info("Practice of " + track->identifier + ": " + setup.Describe());
    Vellum::Music::Conductor::SetPractice(setup);
    shell->selectedTrack = track;
    menu->PlayTrack();
}
