#include "ui/LaunchLoadingBar.h"

#include "engine/routine/Invoke.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Sequence.h"

ENGINE_INVOKABLE(LaunchLoadingBar, StartLoadingBar);

namespace {

engine::tween::Tween FillTo(engine::Object* owner, engine::Ref<engine::Image> bar, float to, float seconds) {
    return engine::tween::To(
        owner, [bar] { return bar ? bar->fillAmount : 0.0f; },
        [bar](float f) {
            if (bar) bar->fillAmount = f;
        },
        to, seconds);
}

}  // namespace

void LaunchLoadingBar::Start() {
    engine::Invoke(this, "StartLoadingBar", 1.0f);
}

void LaunchLoadingBar::StartLoadingBar() {
    engine::Ref<LaunchLoadingBar> self(this);
    engine::tween::CreateSequence(this)
        .Append(FillTo(this, loadingBarLine, 0.7f, 2.0f))
        .AppendInterval(1.0f)
        .Append(FillTo(this, loadingBarLine, 1.0f, 1.0f))
        .AppendCallback([self] {
            LaunchLoadingBar* bar = self.Get();
            if (!bar) return;
            if (bar->loadingBarCompletedEvent) bar->loadingBarCompletedEvent->Raise();
            if (LaunchLoadingBar* still = self.Get()) still->gameObject().SetActive(false);
        });
}
