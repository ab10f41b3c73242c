// A panel placed in a scene when it is authored, shown and hidden in place: Open fades its window in
// while zooming it from 1.25 to 1, Close fades and zooms it back out and then deactivates it. Subclasses
// change the animations (SplashPanel) or what closing does.
//   panel->window = windowObject;  panel->Open();  ...  panel->Close();
#pragma once

#include <functional>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/tween/Tween.h"
#include "ui/SFX.h"

namespace engine {
class CanvasGroup;
class GameObject;
}  // namespace engine

class MainPanel : public engine::Component {
public:
    static constexpr float HIDDEN_SCALE = 1.25f;

    // Authored: the visual root (with a CanvasGroup and a RectTransform) and the two sounds.
    engine::Ref<engine::GameObject> window;
    SFX openSFX, closeSFX;

    engine::GameObject* Window() const { return window.Get(); }

    void Awake() override;
    virtual void Open();
    virtual void Close();
    // The hidden state: alpha 0, scale 1.25.
    virtual void AnimationInit();
    virtual void AnimationIn();
    // Runs `action` when the fade-out completes.
    virtual void AnimationOut(std::function<void()> action);

protected:
    engine::CanvasGroup* WindowGroup() const;
    void FadeWindow(float to, float seconds, std::function<void()> onComplete = nullptr);
    void ScaleWindow(float to, float seconds);

private:
    // A new animation replaces the running one, so a close during an opening never ends shown.
    engine::tween::Tween fade_, zoom_;
};
