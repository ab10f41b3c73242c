// The card that announces the track as the play starts: artist, title, cover art, the world's badge and
// the player's best result of the track (score, accuracy, longest streak) as kept on the device under
// "stats_" + track id. Transparent until Show, which fades it in over 2 s, holds 2 s and fades it out
// over 2 s.
#pragma once

#include <memory>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

class Track;
struct Stats;

namespace engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

class TrackAnnounceText : public engine::Component {
public:
    static constexpr float FADE_SECONDS = 2.0f;
    static constexpr float HOLD_SECONDS = 2.0f;

    // Authored.
    engine::Ref<engine::Text> artistText, trackText, highestScoreText, accuracyText, maxStreakText;
    engine::Ref<engine::Image> artwork, worldBadge;

    void Awake() override;
    // Fills the card for `selectedTrack` (the conductor calls it while loading).
    void Populate(const Track& selectedTrack);
    void Show();
    // The best result's accuracy: (good + fair + perfect) / (those + missed) × 100, 0 without notes.
    static float AccuracyOf(const Stats& best);

private:
    engine::CanvasGroup* group_ = nullptr;
};
