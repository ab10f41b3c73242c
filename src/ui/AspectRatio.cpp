#include "ui/AspectRatio.h"

#include <cmath>

#include "engine/render/Camera.h"

bool AspectRatio::Matches(float r, float reference) { return std::abs(r - reference) < TOLERANCE; }

bool AspectRatio::IsWideRatio(float r) {
    for (float reference : {RATIO_16_9, RATIO_20_9, RATIO_18_9, RATIO_IPHONE_XR, RATIO_IPHONE_X, RATIO_ULTRA_WIDE})
        if (Matches(r, reference)) return true;
    return false;
}

bool AspectRatio::Is43(float r) { return Matches(r, RATIO_4_3); }

bool AspectRatio::IsIphoneNotch(float r) { return Matches(r, RATIO_IPHONE_XR) || Matches(r, RATIO_IPHONE_X); }

bool AspectRatio::IsUltraWide(float r) { return Matches(r, RATIO_ULTRA_WIDE); }

float AspectRatio::ScreenRatio() {
    const engine::Vector2 screen = engine::Camera::screenSize();
    return screen.y > 0 ? screen.x / screen.y : 0.0f;
}

bool AspectRatio::IsWideRatio() { return IsWideRatio(ScreenRatio()); }
bool AspectRatio::Is43() { return Is43(ScreenRatio()); }
bool AspectRatio::IsIphoneNotch() { return IsIphoneNotch(ScreenRatio()); }
bool AspectRatio::IsUltraWide() { return IsUltraWide(ScreenRatio()); }
