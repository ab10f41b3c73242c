// Another player's result on a track, opened from a leaderboard row: rank and name, the track, the score
// counting up from what it shows to the result's over one second, the longest combo, the four counts, the
// accuracy and the grade as on the results screen. Until InitializePopup its labels are hidden, so a
// request that fails leaves an empty popup that the player closes. The share button is never shown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/runtime/Object.h"
#include "engine/tween/Tween.h"
#include "ui/SimplePopupPanel.h"

namespace engine {
class Image;
}

struct PlayerLeaderboardEntry;
struct Stats;
class Track;

class PlayerStatsPopupPanel : public SimplePopupPanel {
public:
    static constexpr float COUNT_UP_SECONDS = 1.0f;

    // Authored.
    engine::Ref<engine::Button> buttonShare;
    engine::Ref<engine::Text> playerName, songTitleText, artistText, scoreText, streakText, perfectText,
        goodText, fairText, missedText, accuracyText, gradeText;
    engine::Ref<engine::Image> gradeImage;
    std::vector<engine::SpriteRef> gradeSprites;  // six, 0 (D) to 5 (SS)

    int32_t tweenScore = 0;  // the score shown while it counts up

    // The popup spawned by the scene's spawner, or null when there is none.
    static PlayerStatsPopupPanel* Spawn();

    void Start() override;
    void InitializePopup(const Track& track, const Stats& stats, const PlayerLeaderboardEntry& entry);

    // "Accuracy\n98.0%": hits over judged notes, one decimal.
    static std::string AccuracyLine(const Stats& stats);

private:
    std::vector<engine::Text*> Labels() const;
    void ShowScore();

    engine::tween::Tween countUp_;
    bool initialized_ = false;
};
