// The detail beside the track list: title, artist, art, stars, the best score and grade, and either the
// play button or the unlock button with the gem price (the list price struck through while on sale).
// Selecting a track previews its excerpt after a short delay, so moving through the list by keys does
// not start every excerpt; an excerpt that arrives for an earlier selection is dropped. Unlocking asks
// once, buys the track from the service and shows the balance the service answered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/catalog/AssetHandle.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class Track;
class TrackListPanel;
namespace Vellum::Music {
class Replay;
}

class TrackDetailGroup : public engine::Component {
public:
    // Authored.
    engine::Ref<TrackListPanel> trackListPanel;
    engine::Ref<engine::Text> trackTitleText, artistText, bestScoreText, gradeText, difficultyText;
    engine::Ref<engine::Image> gradeImage;
    std::vector<engine::SpriteRef> gradeSprites;
    engine::Ref<engine::Image> artworkImage;
    engine::Ref<engine::Image> priceCross;
    engine::Ref<engine::Text> listPriceText, salePriceText;
    engine::Ref<engine::Button> playButton, unlockButton;
    engine::Ref<engine::Button> practiceButton;  // optional; shown with the play button
    engine::Ref<engine::Button> watchReplayButton;  // shown when the track's best play has a replay
    float previewDelaySeconds = 0.35f;   // a selection by keys waits this long before its excerpt loads
    float excerptFadeInSeconds = 0.6f;   // an excerpt rises from silence to the music volume over this long
    float excerptFadeOutSeconds = 0.3f;  // and sinks to silence over this long when the selection moves on

    std::shared_ptr<const Track> selectedTrack;
    int32_t selectedTrackSalePrice = -1;
    int32_t selectedTrackListPrice = -1;

    void Update() override;
    void OnDestroy() override;

    // Shows a track; its excerpt starts loading now (`previewAtOnce`) or after the preview delay.
    void SetDetail(std::shared_ptr<const Track> track, bool previewAtOnce = true);
    void ShowPlayButton();
    void HidePlayButton();
    void UnlockTrack();
    void ShowTrackInfo();
    void StopPlayingExcerpt();
    bool IsSelectedTrackPlayable() const;
    // The kept replay of the selected track's best play, when it was recorded on the track's chart.
    const std::shared_ptr<const Vellum::Music::Replay>& SelectedReplay() const { return selectedReplay_; }
    void WatchReplay();

    // True from Yes until the service has answered the purchase.
    bool purchaseInFlight() const { return purchaseInFlight_; }

private:
    void StartExcerptLoad();
    // Lets the playing excerpt sink to silence, then stops it.
    void FadeOutExcerpt();
    void OnPurchased(std::shared_ptr<const Track> track);

    void FindReplay();

    std::shared_ptr<const Vellum::Music::Replay> selectedReplay_;
    engine::AssetHandle excerptLoad_;
    uint64_t selectionSerial_ = 0;  // which selection an excerpt load belongs to
    float previewCountdown_ = -1;   // seconds until the pending excerpt load starts; < 0: none pending
    bool purchaseInFlight_ = false;
    float fadeVolume_ = 1;       // the music volume the fade-in rises to
    float fadeElapsed_ = -1;     // seconds into the running fade-in; < 0: none
    float fadeOutElapsed_ = -1;  // seconds into the running fade-out; < 0: none
    float fadeOutFrom_ = 0;      // the volume the fade-out starts from
};
