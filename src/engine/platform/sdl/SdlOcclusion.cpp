#include "engine/platform/sdl/SdlOcclusion.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The pixels a command may touch, grown by one on each side for the renderer's rounding, on screen.
bool Reach(const DrawRect& r, const SDL_Rect& screen, SDL_Rect& out) {
    const int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + 1,
              y1 = static_cast<int>(std::ceil(r.y + r.h)) + 1;
    const SDL_Rect whole{x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
    return SDL_IntersectRect(&whole, &screen, &out) == SDL_TRUE;
}

// The pixels an opaque rectangle surely covers: SDL truncates each value, so only the whole pixels
// inside both the truncated and the exact rectangle count.
SDL_Rect Covered(const DrawRect& r, const SDL_Rect& screen) {
    const int x0 = static_cast<int>(std::ceil(r.x)), y0 = static_cast<int>(std::ceil(r.y));
    const int x1 =
        std::min(static_cast<int>(r.x) + static_cast<int>(r.w), static_cast<int>(std::floor(r.x + r.w)));
    const int y1 =
        std::min(static_cast<int>(r.y) + static_cast<int>(r.h), static_cast<int>(std::floor(r.y + r.h)));
    SDL_Rect out{0, 0, 0, 0};
    const SDL_Rect whole{x0, y0, x1 - x0, y1 - y0};
    if (whole.w <= 0 || whole.h <= 0 || !SDL_IntersectRect(&whole, &screen, &out)) return {0, 0, 0, 0};
    return out;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool IsOpaqueRect(const DrawCommand& c) {
    return c.kind == DrawKind::Rect && c.blend == DrawBlend::Alpha && c.color.a >= 1.0f;
}

}  // namespace

void SdlOcclusion::Mark(const DrawList& list, size_t from, int widthPixels, int heightPixels) {
    const auto& commands = list.commands();
    hidden_.assign(commands.size(), 0);
    hiddenCount_ = 0;
    occluderCount_ = 0;
    for (const DrawCommand& c : commands)
        if (c.kind != DrawKind::Rect && c.kind != DrawKind::Texture && c.kind != DrawKind::Glow &&
            c.kind != DrawKind::Text)
            return;  // clipping or other state changes: what covers what is no longer plain
    const SDL_Rect screen{0, 0, widthPixels, heightPixels};
    // Walking back from the last command, every occluder seen so far is drawn after the current one.
    for (size_t i = commands.size(); i-- > from;) {
        const DrawCommand& c = commands[i];
        SDL_Rect reach;
        if (!Reach(c.rect, screen, reach)) continue;
        if (c.kind != DrawKind::Text) {
            bool covered = false;
            for (size_t k = 0; k < occluderCount_ && !covered; ++k) covered = Contains(occluders_[k], reach);
            if (covered) {
                hidden_[i] = 1;
                ++hiddenCount_;
                continue;
            }
        }
        if (!IsOpaqueRect(c)) continue;
        const SDL_Rect covers = Covered(c.rect, screen);
        const int64_t area = int64_t{covers.w} * covers.h;
        if (area < MIN_OCCLUDER_PIXELS) continue;
        if (occluderCount_ < MAX_OCCLUDERS) {
            occluders_[occluderCount_++] = covers;
            continue;
        }
        // Full: the new one replaces the smallest kept if it is larger.
        size_t smallest = 0;
        for (size_t k = 1; k < MAX_OCCLUDERS; ++k)
            if (int64_t{occluders_[k].w} * occluders_[k].h <
                int64_t{occluders_[smallest].w} * occluders_[smallest].h)
                smallest = k;
        if (int64_t{occluders_[smallest].w} * occluders_[smallest].h < area) occluders_[smallest] = covers;
    }
}

}  // namespace engine
