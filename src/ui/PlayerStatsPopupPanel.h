// Another player's result on a track. The fields exist for the leaderboards, which fill them; until
// then it behaves as a simple popup.
#pragma once

#include <cstdint>

#include "engine/ui/Image.h"
#include "ui/SimplePopupPanel.h"

class PlayerStatsPopupPanel : public SimplePopupPanel {
public:
    engine::Ref<engine::Button> buttonShare;
    engine::Ref<engine::Text> playerName, songTitleText, artistText, scoreText, streakText, perfectText,
        goodText, fairText, missedText, accuracyText, gradeText;
    engine::Ref<engine::Image> gradeImage;
    int32_t tweenScore = 0;  // the score shown while it counts up
};
