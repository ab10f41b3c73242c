// The loading hint over the gate doors: a random hint text and a second loading bar. The bar runs to 0.5
// in two random stretches when the hint starts, pulses between white and light grey every 2 s, and
// StartLoadingBarAnimation(d) fills it exactly d seconds after the call. HideAll fades the hint out.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/HintList.h"

class TransitionHint : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Text> hintText;
    HintList hintList;  // text identifiers; names that are no identifier are skipped
    engine::Ref<engine::Image> loadingBarLine;
    bool randomHintOnStart = true;
    float t = 0;  // run time: the pulse

    void Start() override;
    void Update() override;

    void RandomHint();
    void StartTransition(float delay);
    void HideAll();
    void HideAllWithDelay(float seconds);
    void StartLoadingBarAnimation(float duration);

private:
    engine::tween::Tween fill_;
};
