#include "gameplay/TouchManager.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/Conductor.h"
#include "gameplay/TileActivator.h"
#include "gameplay/TileTrailMarker.h"

namespace Vellum::Music {

void TouchManager::Awake() {
    touchRecords.clear();
    touchRecords.reserve(16);  // more fingers than a hand has: a touch never grows the list
}

bool TouchManager::PlayIsPausedAt(double platformSeconds) {
    const Conductor* conductor = Conductor::Instance();
    return conductor && conductor->IsPausedAt(platformSeconds);
}

void TouchManager::Update() {
    const std::vector<engine::Touch>& touches = engine::Input::touches();
    for (size_t i = 0; i < touches.size(); ++i) {
        const engine::Touch& touch = touches[i];
        if (touch.phase == engine::TouchPhase::BEGAN) {
            // A finger on an interface control (the pause panel, its buttons, the pause button) presses
            // that control, never the lane below it; while paused no lane takes a press at all.
            if (PlayIsPausedAt(touch.time) || engine::EventSystem::Get().SelectableAt(touch.position))
                continue;
            engine::Camera* camera = engine::Camera::main();
            if (!camera) continue;
            // Touches count pixels from the bottom of the screen, the camera from the top.
            const engine::Vector2 screen = engine::Camera::screenSize();
            const engine::Vector3 world =
                camera->ScreenToWorldPoint(engine::Vector3(touch.position.x, screen.y - touch.position.y, 0));
            engine::BoxCollider2D* hit = engine::Physics2D::PointQuery(world.XY(), laneLayerMask);
            TileActivator* lane = hit ? hit->GetComponent<TileActivator>() : nullptr;
            if (!lane) continue;
            touchRecords.emplace_back(touch.fingerId, lane);
            if (const Conductor* conductor = Conductor::Instance(); conductor && touch.time >= 0) {
                lane->PressAt(conductor->JudgedTrackTimeAt(touch.time));
            } else {
                lane->DestroyNote();
                lane->LaneEffectOn();
            }
        } else if (touch.phase == engine::TouchPhase::ENDED) {
            auto it = std::find_if(touchRecords.begin(), touchRecords.end(),
                                   [&](const TouchRecord& r) { return r.touchId == touch.fingerId; });
            if (it == touchRecords.end()) continue;
            if (TileActivator* lane = it->tileActivator.Get()) {
                lane->AccrueHoldUntil(touch.time);
                lane->incrementScoreMode = false;
                if (lane->updateScoreEvent) lane->updateScoreEvent->Raise();
                if (engine::GameObject* marker = lane->currentTileTrailMarker.Get()) {
                    if (auto* trail = marker->GetComponent<TileTrailMarker>()) trail->Deactivate();
                }
                lane->currentTileTrailMarker.Reset();
                lane->LaneEffectOff();
            }
            touchRecords.erase(it);
        }
    }
}

}  // namespace Vellum::Music
