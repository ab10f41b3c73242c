// Base of every popup: created from a template by the scene's PopupSpawner, faded in (alpha 0 → 1 over
// 0.2 s, zoom 1.25 → its authored scale over 0.15 s) when it starts, and on Close faded and zoomed out
// and destroyed. A popup closes once: later calls while it fades out do nothing.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class CanvasGroup;
}

class PopupSpawner;
class SFXPlay;

class PopupPanel : public engine::Component {
public:
    static constexpr float HIDDEN_SCALE = 1.25f;

    engine::Ref<PopupSpawner> popupSpawner;      // taken from PopupSpawner::Instance() when it starts
    engine::Ref<SFXPlay> closeSFX;               // authored: played by Close
    engine::Ref<engine::CanvasGroup> fadeGroup;  // the popup's own group, found when created

    void Awake() override;
    void Start() override;
    virtual void Close();
    // Runs Close by name after `seconds` on the frame clock (so an override of Close is the one that runs).
    virtual void CloseWithDelay(float seconds);

    // True from the first Close on.
    bool isClosing() const { return closing_; }

protected:
    PopupPanel() = default;
    // Leaves the spawner's list, fades and zooms out, destroys the object; no sound.
    void CloseSilently();

private:
    engine::Vector3 authoredScale_{1, 1, 1};
    bool closing_ = false;
};
