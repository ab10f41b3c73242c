// The results screen's picture of timing: a histogram of the play's signed hit offsets (early to the
// left, late to the right of the centre line), a marker at their mean, and the line "mean +1.2 ms
// σ 14.3 ms UR 143.0" (its first word in the current language, following a change). Hidden when the play
// has no hits.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "gameplay/HitTiming.h"
#include "ui/LanguageFollower.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class TimingHistogram : public engine::Component {
public:
    // Authored.
    std::vector<engine::Ref<engine::Image>> bars;  // equal bins, left (early) to right (late)
    engine::Ref<engine::Image> meanMarker;
    engine::Ref<engine::Text> summaryText;
    double rangeMs = 120;    // the bars cover −rangeMs to +rangeMs
    float widthUnits = 600;  // the histogram's width and its bars' greatest height, in interface units
    float maxBarHeightUnits = 80;
    std::string meanWordKey = "TIMING_MEAN";  // the summary's first word, from the menu's texts

    void Start() override;
    void OnDestroy() override;
    void Show(const std::vector<Vellum::Music::HitTiming>& hits);
    // "mean +1.2 ms   σ 14.3 ms   UR 143.0" for these offsets.
    static std::string SummaryLine(const std::vector<double>& offsetsMs, const std::string& meanWord);

private:
    void ShowSummary();

    std::vector<double> shownMs_;  // the offsets shown, for the summary in another language
    LanguageFollower language_;
};
