// The results screen after a finished play: the track, the score, the longest combo, the four judgement
// counts, the accuracy, the grade and whether the play set a new best. Opened and filled by the menu
// controller from the application shell's selected track and last result.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/runtime/Object.h"
#include "ui/MainPanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

struct Stats;
class TimingHistogram;
class Track;

class ConclusionPanel : public MainPanel {
public:
    // Authored.
    engine::Ref<engine::Text> titleText, artistText, scoreText, streakText, perfectText, goodText, fairText,
        missedText, accuracyText, gradeText;
    engine::Ref<engine::Image> gradeImage, artwork;
    std::vector<engine::SpriteRef> gradeSprites;    // six, 0 (D) to 5 (SS)
    engine::Ref<engine::Text> newBestText;          // shown only for a new best
    engine::Ref<engine::Button> watchReplayButton;  // shown when the play just shown has a replay
    engine::Ref<TimingHistogram> timingHistogram;   // the last play's hit offsets

    void SetText(const Track& track, const Stats& stats, bool isNewBest = false);

    // Hits over judged notes in per cent (missed notes count against it); 0 when nothing was judged.
    static float Accuracy(const Stats& stats);
    // "Accuracy\n98.0%".
    static std::string AccuracyText(const Stats& stats);
    // Watches the replay of the play shown (the last play), if it has one.
    void WatchReplay();
};
