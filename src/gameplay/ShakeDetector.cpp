#include "gameplay/ShakeDetector.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "gameplay/replay/ReplayRecorder.h"

void ShakeDetector::Start() {
    shakeDetectionThreshold *= shakeDetectionThreshold;
    lowPassFilterFactor = accelerometerUpdateInterval / lowPassKernelWidthInSeconds;
    lowPassValue = engine::Input::acceleration();
}

void ShakeDetector::Update() {
    const engine::Vector3 acceleration = engine::Input::acceleration();
    lowPassValue = engine::Lerp(lowPassValue, acceleration, std::clamp(lowPassFilterFactor, 0.0f, 1.0f));
    const engine::Vector3 delta = acceleration - lowPassValue;
    if (raiseOnShake && delta.SqrMagnitude() >= shakeDetectionThreshold) RequestSpecial();
}

void ShakeDetector::RequestSpecial() {
    if (auto* recorder = Vellum::Music::ReplayRecorder::Instance())
        recorder->RecordSpecial(Vellum::Music::ReplayEventKind::SPECIAL_REQUEST);
    if (tryActivateSpecialEvent) tryActivateSpecialEvent->Raise();
}
