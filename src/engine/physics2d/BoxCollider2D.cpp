/*
 * Derives a world-space box from the transform on request, and keeps the collider registered with
 * Physics2D between OnEnable and OnDisable.
 */
#include "engine/physics2d/BoxCollider2D.h"

#include <cmath>

#include "engine/physics2d/Physics2D.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
uint64_t nextSerial = 1;
}

bool Bounds2D::Contains(Vector2 p) const {
    return std::fabs(p.x - center.x) <= extents.x && std::fabs(p.y - center.y) <= extents.y;
}

bool Bounds2D::Overlaps(const Bounds2D& o) const {
    return std::fabs(center.x - o.center.x) < extents.x + o.extents.x &&
           std::fabs(center.y - o.center.y) < extents.y + o.extents.y;
}

BoxCollider2D::BoxCollider2D() : serial_(nextSerial++) {}

int BoxCollider2D::layer() const {
    return gameObject().layer();
}

Bounds2D BoxCollider2D::bounds() const {
    const Transform& t = transform();
    Vector3 scale = t.lossyScale();
    Vector3 pos = t.position();
    // A negative scale mirrors the offset but must not make an extent negative: size 2 at scale -3
    // gives half extent 3.
    return {{pos.x + offset.x * scale.x, pos.y + offset.y * scale.y},
            {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f}};
}

void BoxCollider2D::OnEnable() {
    Physics2D::Get().Register(this);
}

void BoxCollider2D::OnDisable() {
    // At shutdown the runtime or the service may already be gone; Physics2D's destructor clears
    // registered_.
    if (!registered_ || !Runtime::HasCurrent()) return;
    if (auto* physics = Runtime::Current().FindService<Physics2D>()) physics->Unregister(this);
}

}  // namespace engine
