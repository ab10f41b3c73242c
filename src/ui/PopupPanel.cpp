#include "ui/PopupPanel.h"

#include "engine/ui/UiTweens.h"
#include "engine/routine/Invoke.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/PopupSpawner.h"
#include "ui/SFXPlay.h"

ENGINE_INVOKABLE(PopupPanel, Close);

namespace {

engine::tween::Tween FadeTo(engine::CanvasGroup* group, float to, float seconds) {
    return engine::tween::Fade(group, to, seconds);
}

engine::tween::Tween ScaleTo(engine::GameObject& obj, engine::Vector3 to, float seconds) {
    engine::Ref<engine::GameObject> target(&obj);
    return engine::tween::To(
        &obj,
        [target] {
            return target ? target->transform().localScale() : engine::Vector3{1, 1, 1};
        },
        [target](engine::Vector3 s) {
            if (target) target->transform().SetLocalScale(s);
        },
        to, seconds);
}

}  // namespace

void PopupPanel::Awake() {
    fadeGroup = GetComponent<engine::CanvasGroup>();
    if (engine::CanvasGroup* g = fadeGroup.Get()) g->alpha = 0;
    authoredScale_ = transform().localScale();
}

void PopupPanel::Start() {
    popupSpawner = PopupSpawner::Instance();
    if (closing_) return;
    if (engine::CanvasGroup* g = fadeGroup.Get()) FadeTo(g, 1, 0.2f);
    transform().SetLocalScale({HIDDEN_SCALE, HIDDEN_SCALE, 1});
    ScaleTo(gameObject(), authoredScale_, 0.15f);
}

void PopupPanel::Close() {
    if (closing_) return;
    if (SFXPlay* sound = closeSFX.Get()) sound->Play();
    CloseSilently();
}

void PopupPanel::CloseSilently() {
    if (closing_) return;
    closing_ = true;
    if (PopupSpawner* spawner = popupSpawner ? popupSpawner.Get() : PopupSpawner::Instance())
        spawner->Remove(&gameObject());
    engine::tween::KillTweensOf(&gameObject());
    engine::GameObject* obj = &gameObject();
    if (engine::CanvasGroup* g = fadeGroup.Get()) {
        engine::tween::KillTweensOf(g);
        FadeTo(g, 0, 0.2f).OnComplete([obj] { engine::GameObject::Destroy(obj); });
    } else {
        engine::GameObject::Destroy(obj);
    }
    ScaleTo(*obj, {HIDDEN_SCALE, HIDDEN_SCALE, 1}, 0.15f);
}

void PopupPanel::CloseWithDelay(float seconds) {
    engine::Invoke(this, "Close", seconds);
}
