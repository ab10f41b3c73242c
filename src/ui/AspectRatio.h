// The screen-shape tests: the ratio r = width ÷ height of the screen in pixels (single precision, read
// at the moment of the test) matches a reference shape when |r − reference| < 0.1. Screens and scenes are
// laid out for wide phone screens; the aspect components correct the others.
//   if (!AspectRatio::IsWideRatio()) camera->orthographicSize = 7.2f;
#pragma once

class AspectRatio {
public:
    static constexpr float TOLERANCE = 0.1f;
    static constexpr float RATIO_16_9 = 16.0f / 9.0f;
    static constexpr float RATIO_20_9 = 20.0f / 9.0f;
    static constexpr float RATIO_18_9 = 2.0f;
    static constexpr float RATIO_IPHONE_XR = 1792.0f / 828.0f;
    static constexpr float RATIO_IPHONE_X = 2436.0f / 1125.0f;
    static constexpr float RATIO_ULTRA_WIDE = 7.0f / 3.0f;
    static constexpr float RATIO_4_3 = 4.0f / 3.0f;

    // 16:9, 20:9, 18:9, the two notched phone shapes and 21:9.
    static bool IsWideRatio();
    static bool Is43();
    // The two notched phone shapes (20:9 screens match too, 18:9 ones do not).
    static bool IsIphoneNotch();
    static bool IsUltraWide();

    // The same tests for a given ratio.
    static bool IsWideRatio(float r);
    static bool Is43(float r);
    static bool IsIphoneNotch(float r);
    static bool IsUltraWide(float r);
    static bool Matches(float r, float reference);

    // Width ÷ height of the screen now; 0 when its height is unknown.
    static float ScreenRatio();
};
