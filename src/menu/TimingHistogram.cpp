#include "menu/TimingHistogram.h"

#include <algorithm>
#include <cstdio>

#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/TimingSummary.h"
#include "menu/MenuTexts.h"

using Vellum::Music::TimingSummary;

std::string TimingHistogram::SummaryLine(const std::vector<double>& offsetsMs, const std::string& meanWord) {
    const TimingSummary s = TimingSummary::Of(offsetsMs);
    char spread[96];
    std::snprintf(spread, sizeof spread, "   \u03c3 %.1f ms   UR %.1f", s.sigmaMs, s.unstableRate);
    return meanWord + " " + TimingSummary::SignedMs(s.meanMs) + " ms" + spread;
}

void TimingHistogram::Start() {
    ShowSummary();
    language_.Follow([self = engine::Ref<TimingHistogram>(this)] {
        if (TimingHistogram* h = self.Get()) h->ShowSummary();
    });
}

void TimingHistogram::OnDestroy() {
    language_.Stop();
}

void TimingHistogram::ShowSummary() {
    if (shownMs_.empty()) return;
    if (engine::Text* t = summaryText.Get()) t->text = SummaryLine(shownMs_, MenuTexts::Get(meanWordKey));
}

void TimingHistogram::Show(const std::vector<Vellum::Music::HitTiming>& hits) {
    shownMs_ = TimingSummary::OffsetsMs(hits);
    const std::vector<double>& ms = shownMs_;
    gameObject().SetActive(!ms.empty());
    if (ms.empty()) return;
    const std::vector<int> counts = TimingSummary::Histogram(ms, rangeMs, static_cast<int>(bars.size()));
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    for (size_t i = 0; i < bars.size() && i < counts.size(); ++i) {
        engine::Image* bar = bars[i].Get();
        if (!bar) continue;
        auto* rect = dynamic_cast<engine::RectTransform*>(&bar->gameObject().transform());
        if (!rect) continue;
        // A bin with any hit shows at least a sliver, so a lone outlier is seen.
        const float share = static_cast<float>(counts[i]) / static_cast<float>(most);
        const float height = counts[i] == 0 ? 0 : std::max(2.0f, share * maxBarHeightUnits);
        rect->sizeDelta.y = height;
        rect->anchoredPosition.y = height / 2;  // bars stand on the histogram's base line
    }
    const TimingSummary s = TimingSummary::Of(ms);
    if (engine::Image* marker = meanMarker.Get()) {
        if (auto* rect = dynamic_cast<engine::RectTransform*>(&marker->gameObject().transform())) {
            const double clamped = std::clamp(s.meanMs, -rangeMs, rangeMs);
            rect->anchoredPosition.x = static_cast<float>(clamped / rangeMs) * widthUnits / 2;
        }
    }
    ShowSummary();
}
