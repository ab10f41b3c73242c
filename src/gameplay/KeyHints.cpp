#include "gameplay/KeyHints.h"

#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "gameplay/Conductor.h"

void KeyHints::Update() {
    const Vellum::Music::Conductor* conductor = Vellum::Music::Conductor::Instance();
    const double now = engine::Time::timeAsDouble();
    const bool started = conductor && conductor->isStartedTrack;
    if (started && startedAt_ < 0) startedAt_ = now;
    const bool early = !started || now - startedAt_ < static_cast<double>(shownSeconds);
    const bool paused = conductor && conductor->isPaused;
    const bool shown = (early || paused) && !(conductor && conductor->IsLeaving());
    for (const engine::Ref<engine::GameObject>& label : labels)
        if (engine::GameObject* obj = label.Get(); obj && obj->activeSelf() != shown) obj->SetActive(shown);
}
