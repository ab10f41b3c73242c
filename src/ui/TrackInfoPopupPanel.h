// A track's information: its artwork, grade thresholds and a link. The fields exist for the track
// detail, which fills them; until then it behaves as a simple popup.
#pragma once

#include "engine/ui/Image.h"
#include "ui/SimplePopupPanel.h"

class TrackInfoPopupPanel : public SimplePopupPanel {
public:
    engine::Ref<engine::Button> linkButton;
    engine::Ref<engine::Image> trackArtwork;
    engine::Ref<engine::Text> scoreCText, scoreBText, scoreAText, scoreSText, scoreSSText;
};
