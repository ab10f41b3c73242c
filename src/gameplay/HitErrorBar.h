// The optional hit-error bar under the playfield: the judgement windows shaded as bands around a centre
// line (perfect innermost, then good, then fair at the ends), and a tick for every hit at its signed
// offset (early to the left, late to the right) that fades out over a few seconds. The windows are
// distances on the playfield, so their width in time follows the play's note speed. Shown when the
// setting "SETTING_HIT_ERROR_BAR" is 1 (the default); a play reads it when it starts.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Image;
}

namespace Vellum::Music {

class HitErrorBar : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Image> fairBand, goodBand, perfectBand;
    std::vector<engine::Ref<engine::Image>> ticks;  // reused oldest first
    float widthUnits = 520;                         // the fair window's full width on screen
    float tickSeconds = 3;                          // a tick fades out over this long (game time)
    // The judgement limits as distances from the tap line (world units), and how far a tile falls
    // per second of note speed: fall speed = fallScale / note speed seconds.
    float perfectLimit = 0, goodLimit = 0, fairWindow = 0;
    float fallScale = 0;
    engine::Color perfectColor{1.0f, 0.86f, 0.25f, 1}, goodColor{0.45f, 1.0f, 0.5f, 1},
        fairColor{0.5f, 0.75f, 1.0f, 1};

    // The window's half-width in milliseconds for a limit in world units at the running note speed.
    double WindowMs(float limit) const;
    // Where a hit `offsetMs` early (< 0) or late lands on the bar, in interface units from the centre.
    float TickX(double offsetMs) const;

    void Start() override;
    void Update() override;

private:
    struct Tick {
        double shownAtSeconds = -1;
        engine::Color color;
    };
    void PlaceBands();
    void AddTick(double offsetMs);
    std::vector<Tick> tickState_;
    size_t nextTick_ = 0;
    size_t hitsSeen_ = 0;
    float bandsForNoteSpeed_ = -1;
};

}  // namespace Vellum::Music
