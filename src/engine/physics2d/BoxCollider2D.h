// An axis-aligned box on its object's position (offset and size scaled by the object's world scale).
// Bodies are kinematic: they move only when their transform is set. A trigger reports contacts through
// TriggerListener; any collider answers Physics2D::PointQuery on its object's layer.
#pragma once

#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

// World-space box: centre and half extents in world units.
struct Bounds2D {
    Vector2 center;
    Vector2 extents;
    Vector2 min() const { return {center.x - extents.x, center.y - extents.y}; }
    Vector2 max() const { return {center.x + extents.x, center.y + extents.y}; }
    // Edges count as inside.
    bool Contains(Vector2 p) const;
    // Strict: boxes that only touch do not overlap.
    bool Overlaps(const Bounds2D& o) const;
};

class BoxCollider2D : public Component {
public:
    BoxCollider2D();

    // Local size and offset, in the object's local units (world units before scaling).
    Vector2 size{1, 1};
    Vector2 offset{0, 0};
    // A trigger reports contacts with every other collider; two non-triggers never report.
    bool isTrigger = false;

    int layer() const;
    // The box in world space from the transform as it is now.
    Bounds2D bounds() const;
    // Increases with every collider created; the physics step and queries order by it.
    uint64_t creationSerial() const { return serial_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2D;
    uint64_t serial_;
    bool registered_ = false;
    Bounds2D cached_{};  // bounds as of the current physics step
};

}  // namespace engine
