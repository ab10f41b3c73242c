#include "engine/platform/sdl/SdlOcclusion.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The pixels a command may touch, on screen: the whole pixels its rectangle reaches into, grown by one on
// each side where an edge falls between pixels (the renderer's rounding). A rectangle on whole pixels
// touches exactly those, so a plate stacked on an equal one hides it.
int ReachStart(float v) {
    const float f = std::floor(v);
    return static_cast<int>(f) - (f == v ? 0 : 1);
}
int ReachEnd(float v) {
    const float c = std::ceil(v);
    return static_cast<int>(c) + (c == v ? 0 : 1);
}
bool Reach(const DrawRect& r, const SDL_Rect& screen, SDL_Rect& out) {
    const int x0 = ReachStart(r.x), y0 = ReachStart(r.y);
    const int x1 = ReachEnd(r.x + r.w), y1 = ReachEnd(r.y + r.h);
    // Even an empty rectangle is drawn at least a pixel wide.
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

void SdlOcclusion::Mark(const DrawList& list, size_t from, int widthPixels, int heightPixels,
                        const OpaquePicture& opaquePicture, const TextBounds& textBounds) {
    const auto& commands = list.commands();
    hidden_.assign(commands.size(), 0);
    covered_.assign(commands.size(), SDL_Rect{0, 0, 0, 0});
    visibleIn_.resize(commands.size());
    hiddenCount_ = 0;
    occluderCount_ = 0;
    const SDL_Rect screen{0, 0, widthPixels, heightPixels};
    // Where each command can show: the screen within the clips pushed around it (as the renderer clips).
    clipStack_.clear();
    SDL_Rect current = screen;
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        switch (c.kind) {
            case DrawKind::ClipPush: {
                clipStack_.push_back(current);
                const DrawRect& r = c.rect;
                const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
                const int x1 = static_cast<int>(std::ceil(r.x + r.w)),
                          y1 = static_cast<int>(std::ceil(r.y + r.h));
                const SDL_Rect pushed{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
                SDL_Rect both{0, 0, 0, 0};
                if (!SDL_IntersectRect(&pushed, &current, &both)) both = {0, 0, 0, 0};
                current = both;
                break;
            }
            case DrawKind::ClipPop:
                current = clipStack_.empty() ? screen : clipStack_.back();
                if (!clipStack_.empty()) clipStack_.pop_back();
                break;
            case DrawKind::Rect:
            case DrawKind::Texture:
            case DrawKind::Glow:
            case DrawKind::Text:
                break;
            default:
                return;  // a kind this does not know: what covers what is no longer plain
        }
        visibleIn_[i] = current;
    }
    // Walking back from the last command, every occluder seen so far is drawn after the current one.
    SDL_Rect nearest{0, 0, 0, 0};  // what the opaque command nearest after the current one covers
    for (size_t i = commands.size(); i-- > from;) {
        const DrawCommand& c = commands[i];
        if (c.kind == DrawKind::ClipPush || c.kind == DrawKind::ClipPop) continue;
        const bool text = c.kind == DrawKind::Text;
        if (text && (!textBounds || occluderCount_ == 0)) continue;
        SDL_Rect reach;
        if (!Reach(text ? textBounds(c) : c.rect, visibleIn_[i], reach)) continue;
        bool covered = false;
        for (size_t k = 0; k < occluderCount_ && !covered; ++k) covered = Contains(occluders_[k], reach);
        if (covered) {
            hidden_[i] = 1;
            ++hiddenCount_;
            continue;
        }
        SDL_Rect part;
        if ((c.kind == DrawKind::Rect || c.kind == DrawKind::Glow) && nearest.w > 0 &&
            SDL_IntersectRect(&nearest, &reach, &part) && int64_t{part.w} * part.h >= MIN_COVERED_PIXELS)
            covered_[i] = part;
        const bool opaqueTexture = c.kind == DrawKind::Texture && c.blend == DrawBlend::Alpha &&
                                   c.color.a >= 1.0f && c.source.x == 0 && c.source.y == 0 &&
                                   c.source.w == 1 && c.source.h == 1 && opaquePicture && opaquePicture(c);
        if (!IsOpaqueRect(c) && !opaqueTexture) continue;
        const SDL_Rect covers = Covered(c.rect, visibleIn_[i]);
        nearest = covers;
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
