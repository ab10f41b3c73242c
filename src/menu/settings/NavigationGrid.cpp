#include "menu/settings/NavigationGrid.h"

#include <cmath>
#include <limits>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"

namespace {

bool Shown(const engine::Ref<engine::Selectable>& s) {
    return s && s->IsInteractable();
}

float CentreX(const engine::Selectable& s) {
    engine::DrawRect r;
    if (!engine::UiLayout::ScreenRectOf(s.gameObject(), engine::Camera::screenSize(), r)) return 0;
    return r.x + r.w / 2;
}

// The control of `row` shown nearest across to `x`, or null.
engine::Selectable* NearestAcross(const NavigationGrid::Row& row, float x) {
    engine::Selectable* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& s : row) {
        if (!Shown(s)) continue;
        const float d = std::abs(CentreX(*s) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = s.Get();
        }
    }
    return best;
}

bool AnyShown(const NavigationGrid::Row& row) {
    for (const auto& s : row)
        if (Shown(s)) return true;
    return false;
}

}  // namespace

void NavigationGrid::Link() const {
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // The rows next above and below that show something.
        const Row* above = nullptr;
        const Row* below = nullptr;
        for (size_t up = r; up-- > 0;)
            if (AnyShown(rows[up])) {
                above = &rows[up];
                break;
            }
        for (size_t down = r + 1; down < rows.size(); ++down)
            if (AnyShown(rows[down])) {
                below = &rows[down];
                break;
            }
        engine::Selectable* left = nullptr;
        for (size_t c = 0; c < row.size(); ++c) {
            engine::Selectable* s = row[c].Get();
            if (!s) continue;
            engine::Navigation& nav = s->navigation;
            nav.mode = engine::NavigationMode::Explicit;
            const float x = CentreX(*s);
            nav.selectOnUp = above ? NearestAcross(*above, x) : nullptr;
            nav.selectOnDown = below ? NearestAcross(*below, x) : nullptr;
            nav.selectOnLeft = left;
            nav.selectOnRight = nullptr;
            for (size_t next = c + 1; next < row.size(); ++next)
                if (Shown(row[next])) {
                    nav.selectOnRight = row[next].Get();
                    break;
                }
            if (Shown(row[c])) left = s;
        }
    }
}

engine::Selectable* NavigationGrid::First() const {
    for (const Row& row : rows)
        for (const auto& s : row)
            if (Shown(s)) return s.Get();
    return nullptr;
}
