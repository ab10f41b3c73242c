// Turns the active and persistent scenes into the frame's draw list: through the main camera, world
// sprites by sorting order then hierarchy order (each with its glow behind it), then the live bursts,
// then every canvas in sorting order. Allocation-free once its buffers have grown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/runtime/Math.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class BurstEffect;
class Camera;
class Canvas;
class GameObject;
class GlowEffect;
class Graphic;
class SpriteRenderer;
struct BurstPreset;

class SceneRenderer {
public:
    SceneRenderer();

    // Clears `out` and fills it with the scene as seen on a screen of `screenPixels`.
    void Build(DrawList& out, Vector2 screenPixels);

    // One burst particle at `ageSeconds`: world position, world size and opacity (deterministic).
    struct Particle {
        Vector2 position;
        float sizeWorld;
        float alpha;
    };
    static Particle BurstParticle(const BurstPreset& preset, Vector2 origin, int index, double ageSeconds);
    // The halo drawn around a sprite rectangle for a glow of `brightness`: how far it reaches past each
    // side (in the rectangle's units) and its opacity.
    static void GlowExtent(float width, float height, float brightness, float& margin, float& opacity);

private:
    struct SpriteItem {
        SpriteRenderer* renderer;
        GlowEffect* glow;
        int sortingOrder;
        uint32_t sequence;
    };
    void Walk(GameObject& obj);
    void BuildWorld(DrawList& out, const Camera& camera);
    void BuildInterface(DrawList& out, Vector2 screenPixels);
    static void AddOutline(DrawList& out, const DrawRect& r, Color color, float width);

    std::vector<SpriteItem> sprites_;
    std::vector<BurstEffect*> bursts_;
    std::vector<Canvas*> canvases_;
    std::vector<UiElement> elements_;
    struct Tint {
        const Graphic* graphic;
        Color tint;
    };
    std::vector<Tint> tints_;
    uint32_t sequence_ = 0;
};

}  // namespace engine
