// The 2D trigger step and queries. Colliders register while enabled. After every frame's LateUpdate the
// step computes which boxes overlap (pairs where at least one is a trigger) and sends exits, then enters,
// each in order of (lower creation serial, higher creation serial) of the pair, first to the object of the
// older collider, then to the other. Callbacks may deactivate or destroy colliders: a collider that leaves
// sends its exits at once and never gets an enter it had pending.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/RuntimeService.h"

namespace engine {

class BoxCollider2D;

class Physics2D : public RuntimeService {
public:
    static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    static constexpr int LAYER_COUNT = 32;

    Physics2D();
    ~Physics2D() override;

    // The service of the current runtime (created on first use).
    static Physics2D& Get();

    // The collider whose box contains `point` (edges included) among objects whose layer is in
    // `layerMask` (bit n = layer n), triggers included. When several do, the most recently created wins:
    // later objects are drawn over earlier ones. Null when none.
    static BoxCollider2D* PointQuery(Vector2 point, uint32_t layerMask = ALL_LAYERS);

    // Contacts between these two layers are never reported (both directions).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Runs the trigger step now (the runtime does it after LateUpdate; tests and tools may call it).
    void Simulate();
    // Colliders currently registered (enabled on active objects), in creation order.
    const std::vector<BoxCollider2D*>& colliders() const { return colliders_; }
    // Whether the two colliders are in contact as of the last step.
    bool AreInContact(const BoxCollider2D& a, const BoxCollider2D& b) const;

    void AfterLateUpdate() override { Simulate(); }

    // Called by BoxCollider2D.
    void Register(BoxCollider2D* c);
    void Unregister(BoxCollider2D* c);

private:
    struct Pair {
        BoxCollider2D* a;  // lower creation serial
        BoxCollider2D* b;
        uint64_t serialA;
        uint64_t serialB;
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    static bool PairLess(const Pair& x, const Pair& y);
    static void SendEnter(BoxCollider2D& self, BoxCollider2D& other);
    static void SendExit(BoxCollider2D& self, BoxCollider2D& other);
    bool LayersInteract(int a, int b) const;
    void EraseContact(size_t index);

    std::vector<BoxCollider2D*> colliders_;  // by creation serial
    std::vector<BoxCollider2D*> sweep_;      // by box min x, re-sorted each step (nearly sorted)
    std::vector<Pair> contacts_;             // current contacts, sorted
    std::vector<Pair> next_;                 // scratch: overlaps found by this step
    std::vector<Pair> exits_;                // scratch: pending exits of this step
    std::vector<Pair> enters_;               // scratch: pending enters of this step
    std::array<uint32_t, LAYER_COUNT> ignoreMask_{};
    bool stepping_ = false;
};

}  // namespace engine
