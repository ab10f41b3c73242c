#include "ui/LaunchLoadingBar.h"

#include "engine/ui/UiTweens.h"
#include "engine/routine/Invoke.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Sequence.h"

ENGINE_INVOKABLE(LaunchLoadingBar, StartLoadingBar);

void LaunchLoadingBar::Start() {
    engine::Invoke(this, "StartLoadingBar", 1.0f);
}

void LaunchLoadingBar::StartLoadingBar() {
    engine::Ref<LaunchLoadingBar> self(this);
    engine::tween::CreateSequence(this)
        .Append(engine::tween::Fill(loadingBarLine.Get(), 0.7f, 2.0f))
        .AppendInterval(1.0f)
        .Append(engine::tween::Fill(loadingBarLine.Get(), 1.0f, 1.0f))
        .AppendCallback([self] {
            LaunchLoadingBar* bar = self.Get();
            if (!bar) return;
            if (bar->loadingBarCompletedEvent) bar->loadingBarCompletedEvent->Raise();
            if (LaunchLoadingBar* still = self.Get()) still->gameObject().SetActive(false);
        });
}
