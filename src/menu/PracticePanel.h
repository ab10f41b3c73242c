// The practice screen of a track: a strip of the chart's note density across the whole track, on which
// the player drags where the play starts; the rate (0.5× to 1.5×, the pitch kept) and, when looping, the
// section's length. Start plays the track as a practice (never submitted nor kept as a best).
//   PracticePanel::Instance()->OpenFor(track);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "gameplay/PracticeSetup.h"
#include "ui/MainPanel.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace engine

class Track;

namespace Vellum::Music::Data {
class TrackData;
}

class PracticePanel : public MainPanel {
public:
    static constexpr float RATE_STEP = 0.05f;
    static constexpr float START_STEP_SECONDS = 0.1f;
    static constexpr float DEFAULT_LOOP_SECONDS = 8;
    static constexpr double MIN_PLAY_SECONDS = 1;  // a start leaves at least this much of the track

    // The first panel created, or null.
    static PracticePanel* Instance();

    // Authored.
    engine::Ref<engine::Text> titleText, startText, rateText, loopText, lengthText;
    std::vector<engine::Ref<engine::Image>> stripBars;  // left to right, equal shares of the track
    float stripBarMaxHeight = 180;
    engine::Color barColor{0.45f, 0.42f, 0.5f, 1};
    engine::Color sectionBarColor{0.9f, 0.16f, 0.12f, 1};
    engine::Ref<engine::Slider> startSlider;   // over the strip, in seconds of the track
    engine::Ref<engine::Slider> rateSlider;    // 0.5 to 1.5
    engine::Ref<engine::Slider> loopSlider;    // the looped section's length in seconds
    engine::Ref<engine::Button> loopButton;    // turns the loop on and off
    engine::Ref<engine::Button> startButton;   // selected on opening: Enter plays, the arrows reach the rest
    engine::Ref<engine::Image> loopEndMarker;  // over the strip where the section ends
    float stripWidth = 1300;

    std::shared_ptr<const Track> track;
    double trackSeconds = 0;  // the length the strip spans
    bool loop = false;

    // Shows the screen for `track` with the plain defaults (1×, from the start, no loop).
    void OpenFor(std::shared_ptr<const Track> track);
    // What the controls say now.
    Vellum::Music::PracticeSetup Setup() const;
    // Plays the track as the practice the controls say.
    void StartPractice();
    void ToggleLoop();
    // Shows the values the controls hold (also snaps them to their steps).
    void Refresh();

    // Notes per share of the track, scaled so the busiest share is 1 (`bins` shares over `seconds`).
    static std::vector<float> NoteDensity(const Vellum::Music::Data::TrackData& chart, int bins,
                                          double seconds);
    // "1:05.3".
    static std::string FormatSeconds(double seconds);

    void Awake() override;
    void OnDestroy() override;
};
