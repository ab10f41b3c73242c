// The intro's loading bar: 1 s after it starts, its fill runs to 0.7 over 2 s, pauses 1 s and runs to 1
// over 1 s, so it is full 5 s after the start; then it raises loadingBarCompletedEvent and hides itself.
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Image.h"

class LaunchLoadingBar : public engine::Component {
public:
    engine::Ref<engine::Image> loadingBarLine;  // authored: a Filled image
    std::shared_ptr<Quillon::SO::GameEvent> loadingBarCompletedEvent;

    void Start() override;
    void StartLoadingBar();
};
