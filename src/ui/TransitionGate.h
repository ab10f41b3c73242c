// The pair of gate doors that covers the screen while a scene prepares. OpenGate glows the light and
// slides the doors apart (gateOpenedEvent 3 s after the call); CloseGate slides them shut
// (gateClosedEvent 2 s after the call). Door positions are horizontal anchored positions in interface
// units; screens that are not wide (4:3 and similar) use wider-set doors.
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
}
class TransitionHint;

class TransitionGate : public engine::Component {
public:
    // Authored: objects with a RectTransform; the light also carries an Image.
    engine::Ref<engine::GameObject> leftGate, rightGate, gateLight;
    std::shared_ptr<Quillon::SO::GameEvent> gateOpenedEvent, gateClosedEvent;
    // The loading hint over the doors, or none: shown at start, faded and its bar filled as they open.
    engine::Ref<TransitionHint> transitionHint;
    bool is43ratio = false;       // run time: the screen is not wide
    bool reduceFlashing = false;  // run time: the player's "reduce flashing" setting
    float time = 1.5f;            // seconds of one door movement
    // The light's glow over the whole screen: a colour of the palette at a low opacity, so that the
    // screen never flashes brighter than the scene (photosensitive players).
    engine::Color lightColor{0.95f, 0.18f, 0.12f, 0.2f};

    void Start() override;
    void OpenGate();
    void OpenGateWithDelay(float delay);
    void CloseGate();

    // Anchored x of each door for the current screen shape.
    float LeftClosedX() const { return is43ratio ? -320.0f : 0.0f; }
    float RightClosedX() const { return is43ratio ? 320.0f : 0.0f; }
    float LeftOpenX() const { return is43ratio ? -1280.0f : -960.0f; }
    float RightOpenX() const { return is43ratio ? 1280.0f : 960.0f; }
    // Wide screens wider than the 1920-unit reference (20:9, 21:9) stretch the gate horizontally so the
    // closed doors still meet in the middle and the open ones still leave the screen.
    static float WideStretchFor(float widthOverHeight);

private:
    void OpenGateAnimation(float delay);
    void RunLightSequence(float delay);
};
