#include "gameplay/HitErrorBar.h"

#include <algorithm>
#include <cmath>

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/Conductor.h"

namespace Vellum::Music {

namespace {

engine::RectTransform* RectOf(const engine::Ref<engine::Image>& image) {
    engine::Image* i = image.Get();
    return i ? dynamic_cast<engine::RectTransform*>(&i->gameObject().transform()) : nullptr;
}

double NoteSpeedSeconds() {
    const Conductor* c = Conductor::Instance();
    return c && c->timeShownInAdvance > 0 ? c->timeShownInAdvance : 3.0;
}

}  // namespace

double HitErrorBar::WindowMs(float limit) const {
    if (!(fallScale > 0)) return 0;
    const double speed = fallScale / NoteSpeedSeconds();  // world units per second
    return limit / speed * 1000.0;
}

float HitErrorBar::TickX(double offsetMs) const {
    const double fairMs = WindowMs(fairWindow);
    if (!(fairMs > 0)) return 0;
    return static_cast<float>(std::clamp(offsetMs / fairMs, -1.0, 1.0)) * widthUnits / 2;
}

void HitErrorBar::Start() {
    const bool shown = !SaveData::IsOpen() ||
                       SaveData::Store().LoadInt(ToKey(PersistIdentifier::SETTING_HIT_ERROR_BAR), 1) == 1;
    tickState_.assign(ticks.size(), Tick{});
    for (auto& tick : ticks)
        if (engine::Image* i = tick.Get()) i->color = engine::Color::Clear();
    if (!shown) gameObject().SetActive(false);
}

void HitErrorBar::PlaceBands() {
    const float speed = static_cast<float>(NoteSpeedSeconds());
    if (speed == bandsForNoteSpeed_) return;
    bandsForNoteSpeed_ = speed;
    const double fairMs = WindowMs(fairWindow);
    auto place = [&](const engine::Ref<engine::Image>& band, float limit) {
        if (engine::RectTransform* r = RectOf(band))
            r->sizeDelta.x = fairMs > 0 ? static_cast<float>(WindowMs(limit) / fairMs) * widthUnits : 0;
    };
    place(fairBand, fairWindow);
    place(goodBand, goodLimit);
    place(perfectBand, perfectLimit);
}

void HitErrorBar::AddTick(double offsetMs) {
    if (ticks.empty()) return;
    const size_t i = nextTick_;
    nextTick_ = (nextTick_ + 1) % ticks.size();
    const double size = std::abs(offsetMs);
    const engine::Color color = size <= WindowMs(perfectLimit) ? perfectColor
                                : size <= WindowMs(goodLimit)  ? goodColor
                                                               : fairColor;
    tickState_[i] = {engine::Time::timeAsDouble(), color};
    if (engine::RectTransform* r = RectOf(ticks[i])) r->anchoredPosition.x = TickX(offsetMs);
}

void HitErrorBar::Update() {
    PlaceBands();
    if (const Conductor* c = Conductor::Instance()) {
        const auto& hits = c->HitTimings();
        for (; hitsSeen_ < hits.size(); ++hitsSeen_) AddTick(hits[hitsSeen_].offsetSeconds * 1000.0);
    }
    const double now = engine::Time::timeAsDouble();
    for (size_t i = 0; i < ticks.size() && i < tickState_.size(); ++i) {
        engine::Image* image = ticks[i].Get();
        if (!image || tickState_[i].shownAtSeconds < 0) continue;
        const float age = static_cast<float>(now - tickState_[i].shownAtSeconds);
        const float alpha = tickSeconds > 0 ? std::clamp(1 - age / tickSeconds, 0.0f, 1.0f) : 0;
        image->color = tickState_[i].color.WithAlpha(alpha);
        if (alpha == 0) tickState_[i].shownAtSeconds = -1;
    }
}

}  // namespace Vellum::Music
