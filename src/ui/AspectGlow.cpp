#include "ui/AspectGlow.h"

#include "engine/render/GlowEffect.h"
#include "engine/runtime/GameObject.h"
#include "ui/AspectRatio.h"

void AspectGlow::Start() {
    if (AspectRatio::IsWideRatio()) return;
    if (auto* glow = GetComponent<engine::GlowEffect>()) {
        glow->glowBrightness = correctedBrightness;
        glow->outlineWidth = correctedOutlineWidth;
    }
}
