#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/BurstEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// A small integer hash: particle directions and speeds vary, but identically on every run.
float Hash01(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

SceneRenderer::SceneRenderer() {
    sprites_.reserve(512);
    bursts_.reserve(16);
    canvases_.reserve(16);
    elements_.reserve(512);
    tints_.reserve(64);
}

SceneRenderer::Particle SceneRenderer::BurstParticle(const BurstPreset& preset, Vector2 origin, int index,
                                                     double ageSeconds) {
    const float life = preset.lifetimeSeconds > 0 ? preset.lifetimeSeconds : 0.001f;
    const float t = Clamp01(static_cast<float>(ageSeconds) / life);
    const auto i = static_cast<uint32_t>(index);
    const int count = std::max(preset.particleCount, 1);
    // Evenly spread directions with a little deterministic jitter; speeds between 55 % and 100 %.
    const float angle =
        6.2831853f * (static_cast<float>(index) + 0.8f * Hash01(i, 1)) / static_cast<float>(count);
    const float speed = preset.speed * (0.55f + 0.45f * Hash01(i, 2));
    // Ease out: fast at first, slowing to a stop at the end of the lifetime.
    const float travel = speed * life * (1 - (1 - t) * (1 - t)) * 0.5f;
    Particle p;
    p.position = {origin.x + std::cos(angle) * travel, origin.y + std::sin(angle) * travel};
    p.sizeWorld = preset.sizeWorld * (1 - 0.6f * t);
    p.alpha = preset.color.a * (1 - t);
    return p;
}

void SceneRenderer::GlowExtent(float width, float height, float brightness, float& margin, float& opacity) {
    const float b = std::clamp(brightness, 0.0f, 8.0f);
    margin = std::min(std::abs(width), std::abs(height)) * (0.3f + 0.15f * b);
    opacity = Clamp01(b / 4);
}

void SceneRenderer::Walk(GameObject& obj) {
    if (!obj.activeInHierarchy()) return;
    SpriteRenderer* sprite = nullptr;
    GlowEffect* glow = nullptr;
    for (const auto& c : obj.components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(comp)) {
            sprite = s;
        } else if (auto* g = dynamic_cast<GlowEffect*>(comp)) {
            glow = g;
        } else if (auto* b = dynamic_cast<BurstEffect*>(comp)) {
            bursts_.push_back(b);
        } else if (auto* cv = dynamic_cast<Canvas*>(comp)) {
            canvases_.push_back(cv);
            return;  // the canvas lays out its own subtree
        }
    }
    if (sprite) sprites_.push_back({sprite, glow, sprite->sortingOrder, sequence_++});
    for (const auto& child : obj.children()) Walk(*child);
}

void SceneRenderer::Build(DrawList& out, Vector2 screenPixels) {
    out.Clear();
    sprites_.clear();
    bursts_.clear();
    canvases_.clear();
    elements_.clear();
    sequence_ = 0;
    if (!Runtime::HasCurrent()) return;
    Runtime& rt = Runtime::Current();
    for (const auto& root : rt.activeScene().rootObjects()) Walk(*root);
    for (const auto& root : rt.persistentScene().rootObjects()) Walk(*root);

    const Camera* camera = Camera::main();
    out.clearColor = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
    if (camera) BuildWorld(out, *camera);
    BuildInterface(out, screenPixels);
}

void SceneRenderer::BuildWorld(DrawList& out, const Camera& camera) {
    std::sort(sprites_.begin(), sprites_.end(), [](const SpriteItem& a, const SpriteItem& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sequence < b.sequence;
    });
    for (const SpriteItem& item : sprites_) {
        const SpriteRenderer& r = *item.renderer;
        const Vector3 pos = r.transform().position();
        const Vector3 scale = r.transform().lossyScale();
        const float w = r.size.x * scale.x, h = r.size.y * scale.y;
        const float left = pos.x - r.pivot.x * w, bottom = pos.y - r.pivot.y * h;
        const Vector3 a = camera.WorldToScreenPoint({left, bottom + h, 0});
        const Vector3 b = camera.WorldToScreenPoint({left + w, bottom, 0});
        DrawRect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        if (rect.w <= 0 || rect.h <= 0 || r.color.a <= 0) continue;

        if (item.glow) {
            float margin = 0, opacity = 0;
            GlowExtent(rect.w, rect.h, item.glow->glowBrightness, margin, opacity);
            if (opacity > 0) {
                DrawCommand& g = out.Add();
                g.kind = DrawKind::Glow;
                g.blend = DrawBlend::Additive;
                g.rect = {rect.x - margin, rect.y - margin, rect.w + 2 * margin, rect.h + 2 * margin};
                g.color = item.glow->glowColor.WithAlpha(item.glow->glowColor.a * opacity * r.color.a);
            }
        }
        if (item.glow && item.glow->outlineWidth > 0)
            AddOutline(out, rect, item.glow->glowColor.WithAlpha(item.glow->glowColor.a * r.color.a),
                       static_cast<float>(item.glow->outlineWidth));
        DrawCommand& cmd = out.Add();
        cmd.rect = rect;
        cmd.color = r.color;
        if (r.sprite && !r.sprite->texture.empty()) {
            cmd.kind = DrawKind::Texture;
            cmd.texture = &r.sprite->texture;
        }
    }

    const double now = Time::timeAsDouble();
    const float pixelsPerUnit = Camera::screenSize().y / (2 * camera.orthographicSize);
    for (const BurstEffect* burst : bursts_) {
        for (const BurstEffect::Burst& b : burst->liveBursts()) {
            if (b.preset < 1 || b.preset > static_cast<int>(burst->presets.size())) continue;
            const BurstPreset& preset = burst->presets[static_cast<size_t>(b.preset - 1)];
            const double age = now - b.startTime;
            if (age < 0 || age > preset.lifetimeSeconds) continue;
            for (int i = 0; i < preset.particleCount; ++i) {
                const Particle p = BurstParticle(preset, b.point, i, age);
                const Vector3 c = camera.WorldToScreenPoint({p.position.x, p.position.y, 0});
                const float size = p.sizeWorld * pixelsPerUnit;
                DrawCommand& cmd = out.Add();
                cmd.kind = DrawKind::Glow;
                cmd.blend = DrawBlend::Additive;
                // The soft dot's bright core is about a third of its picture: draw it three times larger.
                cmd.rect = {c.x - 1.5f * size, c.y - 1.5f * size, 3 * size, 3 * size};
                cmd.color = preset.color.WithAlpha(p.alpha);
            }
        }
    }
}

void SceneRenderer::AddOutline(DrawList& out, const DrawRect& r, Color color, float width) {
    // Four bars just outside the rectangle: the keyboard's selection.
    const DrawRect bars[4] = {{r.x - width, r.y - width, r.w + 2 * width, width},
                              {r.x - width, r.y + r.h, r.w + 2 * width, width},
                              {r.x - width, r.y, width, r.h},
                              {r.x + r.w, r.y, width, r.h}};
    for (const DrawRect& b : bars) {
        DrawCommand& cmd = out.Add();
        cmd.rect = b;
        cmd.color = color;
    }
}

void SceneRenderer::BuildInterface(DrawList& out, Vector2 screenPixels) {
    tints_.clear();
    const Graphic* selectedGraphic = nullptr;
    Color outline;
    float outlineWidth = 0;
    if (EventSystem* events = Runtime::Current().FindService<EventSystem>()) {
        for (Selectable* s : events->selectables())
            if (const Graphic* g = s->ResolvedTarget()) tints_.push_back({g, s->CurrentTint()});
        if (events->showSelection()) {
            selectedGraphic = events->selected()->ResolvedTarget();
            outline = events->selectionColor;
            outlineWidth = events->selectionWidth;
        }
    }
    UiLayout::SortCanvases(canvases_);
    for (Canvas* canvas : canvases_) UiLayout::Collect(*canvas, screenPixels, elements_);

    // Clipped elements are drawn between a ClipPush and a ClipPop of their clip; the ones entirely
    // outside it (the rows of a long list scrolled away) are not drawn at all.
    bool clipOpen = false;
    DrawRect openClip;
    for (const UiElement& e : elements_) {
        Color color = e.graphic->color;
        color.a *= e.alpha;
        for (const Tint& t : tints_)
            if (t.graphic == e.graphic) color = Multiply(color, t.tint);
        if (color.a <= 0 || e.rect.w <= 0 || e.rect.h <= 0 || !e.Visible()) continue;
        const bool sameClip = clipOpen && e.clipped && e.clip.x == openClip.x && e.clip.y == openClip.y &&
                              e.clip.w == openClip.w && e.clip.h == openClip.h;
        if (clipOpen && !sameClip) {
            out.Add().kind = DrawKind::ClipPop;
            clipOpen = false;
        }
        if (e.clipped && !clipOpen) {
            DrawCommand& push = out.Add();
            push.kind = DrawKind::ClipPush;
            push.rect = e.clip;
            openClip = e.clip;
            clipOpen = true;
        }

        if (const auto* image = dynamic_cast<const Image*>(e.graphic)) {
            DrawRect rect = e.rect;
            DrawRect source{0, 0, 1, 1};
            if (image->type == ImageType::Filled) {
                const float fill = Clamp01(image->fillAmount);
                if (fill <= 0) continue;
                rect.w *= fill;
                source.w = fill;
            }
            DrawCommand& cmd = out.Add();
            cmd.rect = rect;
            cmd.source = source;
            cmd.color = color;
            if (image->sprite && !image->sprite->texture.empty()) {
                cmd.kind = DrawKind::Texture;
                cmd.texture = &image->sprite->texture;
            }
        } else if (const auto* text = dynamic_cast<const Text*>(e.graphic)) {
            if (text->text.empty()) continue;
            DrawCommand& cmd = out.Add();
            cmd.kind = DrawKind::Text;
            cmd.rect = e.rect;
            cmd.color = color;
            cmd.text = &text->text;
            cmd.font = &text->font;
            cmd.fontPixels = text->fontSize * e.pixelsPerUnit;
            cmd.alignment = text->alignment;
        }
        if (e.graphic == selectedGraphic) AddOutline(out, e.rect, outline.WithAlpha(outline.a * e.alpha), outlineWidth);
    }
    if (clipOpen) out.Add().kind = DrawKind::ClipPop;
}

}  // namespace engine
