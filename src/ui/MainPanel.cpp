#include "ui/MainPanel.h"

#include "engine/ui/UiTweens.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"

namespace {

void SetScale(engine::GameObject* obj, float s) {
    if (obj) obj->transform().SetLocalScale({s, s, 1});
}

}  // namespace

void MainPanel::Awake() {
    AnimationInit();
}

engine::CanvasGroup* MainPanel::WindowGroup() const {
    engine::GameObject* w = window.Get();
    return w ? w->GetComponent<engine::CanvasGroup>() : nullptr;
}

void MainPanel::FadeWindow(float to, float seconds, std::function<void()> onComplete) {
    engine::CanvasGroup* group = WindowGroup();
    if (!group) {
        if (onComplete) onComplete();
        return;
    }
    fade_.Kill();
    auto tween = engine::tween::Fade(group, to, seconds);
    if (onComplete) tween.OnComplete(std::move(onComplete));
    fade_ = tween;
}

void MainPanel::ScaleWindow(float to, float seconds) {
    engine::GameObject* w = window.Get();
    if (!w) return;
    engine::Ref<engine::GameObject> target(w);
    zoom_.Kill();
    zoom_ = engine::tween::To(
        w,
        [target] {
            return target ? target->transform().localScale() : engine::Vector3{1, 1, 1};
        },
        [target](engine::Vector3 s) {
            if (target) target->transform().SetLocalScale(s);
        },
        engine::Vector3{to, to, 1}, seconds);
}

void MainPanel::AnimationInit() {
    if (engine::CanvasGroup* group = WindowGroup()) group->alpha = 0;
    SetScale(window.Get(), HIDDEN_SCALE);
}

void MainPanel::AnimationIn() {
    FadeWindow(1, 0.2f);
    ScaleWindow(1, 0.15f);
}

void MainPanel::AnimationOut(std::function<void()> action) {
    FadeWindow(0, 0.2f, std::move(action));
    ScaleWindow(HIDDEN_SCALE, 0.15f);
}

void MainPanel::Open() {
    if (engine::GameObject* w = window.Get()) w->SetActive(true);
    if (openSFX.sfxToPlay) openSFX.PlaySFX();
    AnimationIn();
}

void MainPanel::Close() {
    if (closeSFX.sfxToPlay) closeSFX.PlaySFX();
    engine::Ref<engine::GameObject> w = window;
    AnimationOut([w] {
        if (engine::GameObject* obj = w.Get()) obj->SetActive(false);
    });
}
