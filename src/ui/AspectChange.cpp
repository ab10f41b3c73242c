#include "ui/AspectChange.h"

#include "ui/AspectRatio.h"

void AspectChange::Start() {
    const float r = AspectRatio::ScreenRatio();
    if (AspectRatio::Matches(r, AspectRatio::RATIO_4_3)) {
        Resolve43();
    } else if (AspectRatio::IsIphoneNotch(r) || AspectRatio::Matches(r, AspectRatio::RATIO_ULTRA_WIDE)) {
        ResolveIphoneNotch();
    }
}
