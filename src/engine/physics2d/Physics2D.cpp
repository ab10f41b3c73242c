#include "engine/physics2d/Physics2D.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "engine/app/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/TriggerListener.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/FrameGuard.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
bool SerialLess(const BoxCollider2D* x, const BoxCollider2D* y) {
    return x->creationSerial() < y->creationSerial();
}

// A collider that takes part in this step: registered, and its object not on its way out.
bool Participates(const BoxCollider2D& c) {
    return c.isActiveAndEnabled() && !c.gameObject().IsDestroyRequested();
}
}  // namespace

Physics2D::Physics2D() {
    colliders_.reserve(512);
    sweep_.reserve(512);
    contacts_.reserve(512);
    next_.reserve(512);
    exits_.reserve(512);
    enters_.reserve(512);
}

Physics2D::~Physics2D() {
    for (BoxCollider2D* c : colliders_) c->registered_ = false;
}

Physics2D& Physics2D::Get() {
    return Runtime::Current().Service<Physics2D>();
}

bool Physics2D::PairLess(const Pair& x, const Pair& y) {
    return x.serialA != y.serialA ? x.serialA < y.serialA : x.serialB < y.serialB;
}

void Physics2D::Register(BoxCollider2D* c) {
    if (c->registered_) return;
    c->registered_ = true;
    c->cached_ = c->bounds();
    colliders_.insert(std::upper_bound(colliders_.begin(), colliders_.end(), c, SerialLess), c);
    sweep_.push_back(c);
}

void Physics2D::Unregister(BoxCollider2D* c) {
    if (!c->registered_) return;
    c->registered_ = false;
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), c));
    sweep_.erase(std::find(sweep_.begin(), sweep_.end(), c));
    // Pending enters are dropped; pending exits are still in contacts_ and are sent below.
    for (Pair& p : enters_)
        if (p.a == c || p.b == c) p.a = p.b = nullptr;
    for (Pair& p : exits_)
        if (p.a == c || p.b == c) p.a = p.b = nullptr;
    // One contact at a time: a callback may disable further colliders, which re-enters here.
    for (;;) {
        auto it = std::find_if(contacts_.begin(), contacts_.end(),
                               [c](const Pair& p) { return p.a == c || p.b == c; });
        if (it == contacts_.end()) break;
        Pair p = *it;
        contacts_.erase(it);
        SendExit(*p.a, *p.b);
        SendExit(*p.b, *p.a);
    }
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    assert(layerA >= 0 && layerA < LAYER_COUNT && layerB >= 0 && layerB < LAYER_COUNT &&
           "Layers are 0 to 31.");
    Physics2D& p = Get();
    const uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
    if (ignore) {
        p.ignoreMask_[static_cast<size_t>(layerA)] |= bitB;
        p.ignoreMask_[static_cast<size_t>(layerB)] |= bitA;
    } else {
        p.ignoreMask_[static_cast<size_t>(layerA)] &= ~bitB;
        p.ignoreMask_[static_cast<size_t>(layerB)] &= ~bitA;
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    return !Get().LayersInteract(layerA, layerB);
}

bool Physics2D::LayersInteract(int a, int b) const {
    if (a < 0 || a >= LAYER_COUNT || b < 0 || b >= LAYER_COUNT) return true;
    return (ignoreMask_[static_cast<size_t>(a)] & (1u << b)) == 0;
}

bool Physics2D::AreInContact(const BoxCollider2D& a, const BoxCollider2D& b) const {
    for (const Pair& p : contacts_)
        if ((p.a == &a && p.b == &b) || (p.a == &b && p.b == &a)) return true;
    return false;
}

BoxCollider2D* Physics2D::PointQuery(Vector2 point, uint32_t layerMask) {
    Physics2D& p = Get();
    // Newest first: the most recently created collider is on top.
    for (auto it = p.colliders_.rbegin(); it != p.colliders_.rend(); ++it) {
        BoxCollider2D* c = *it;
        const int layer = c->layer();
        if (layer < 0 || layer >= LAYER_COUNT || (layerMask & (1u << layer)) == 0) continue;
        if (!Participates(*c)) continue;
        if (c->bounds().Contains(point)) return c;
    }
    return nullptr;
}

void Physics2D::SendEnter(BoxCollider2D& self, BoxCollider2D& other) {
    GameObject& obj = self.gameObject();
    // Index loop: a callback may add components to the object.
    for (size_t i = 0; i < obj.components().size(); ++i) {
        Component* c = obj.components()[i].get();
        auto* listener = dynamic_cast<TriggerListener*>(c);
        if (!listener || c->IsDestroyRequested()) continue;
        GuardedCall([&] { return "OnTriggerEnter2D of " + obj.name(); },
                    [&] { listener->OnTriggerEnter2D(other); });
    }
}

void Physics2D::SendExit(BoxCollider2D& self, BoxCollider2D& other) {
    GameObject& obj = self.gameObject();
    for (size_t i = 0; i < obj.components().size(); ++i) {
        Component* c = obj.components()[i].get();
        auto* listener = dynamic_cast<TriggerListener*>(c);
        if (!listener) continue;
        GuardedCall([&] { return "OnTriggerExit2D of " + obj.name(); },
                    [&] { listener->OnTriggerExit2D(other); });
    }
}

void Physics2D::Simulate() {
    if (stepping_) return;
    stepping_ = true;
    // Broadphase: sort and sweep along x. The order changes little from frame to frame, so an insertion
    // sort is close to linear. Colliders that take no part (pooled, inactive) keep their last bounds: the
    // sweep skips them as pairs, and the sorted order of every key, stale or not, is all the sweep's early
    // stop relies on. Their transforms are not walked each frame.
    for (BoxCollider2D* c : sweep_)
        if (Participates(*c)) c->cached_ = c->bounds();
    for (size_t i = 1; i < sweep_.size(); ++i) {
        BoxCollider2D* c = sweep_[i];
        const float key = c->cached_.min().x;
        size_t j = i;
        while (j > 0 && sweep_[j - 1]->cached_.min().x > key) {
            sweep_[j] = sweep_[j - 1];
            --j;
        }
        sweep_[j] = c;
    }
    next_.clear();
    for (size_t i = 0; i < sweep_.size(); ++i) {
        BoxCollider2D* a = sweep_[i];
        if (!Participates(*a)) continue;
        const float maxX = a->cached_.max().x;
        for (size_t j = i + 1; j < sweep_.size() && sweep_[j]->cached_.min().x < maxX; ++j) {
            BoxCollider2D* b = sweep_[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            if (&a->gameObject() == &b->gameObject() || !Participates(*b)) continue;
            if (!LayersInteract(a->layer(), b->layer()) || !a->cached_.Overlaps(b->cached_)) continue;
            if (a->creationSerial() < b->creationSerial())
                next_.push_back({a, b, a->creationSerial(), b->creationSerial()});
            else
                next_.push_back({b, a, b->creationSerial(), a->creationSerial()});
        }
    }
    std::sort(next_.begin(), next_.end(), PairLess);

    // Differences with the contacts of the last step (both sorted).
    exits_.clear();
    enters_.clear();
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < next_.size()) {
        if (j == next_.size() || (i < contacts_.size() && PairLess(contacts_[i], next_[j]))) {
            exits_.push_back(contacts_[i++]);
        } else if (i == contacts_.size() || PairLess(next_[j], contacts_[i])) {
            enters_.push_back(next_[j++]);
        } else {
            ++i;
            ++j;
        }
    }

    // Exits first. Each pending exit is still a contact until sent; Unregister may send it earlier.
    for (size_t k = 0; k < exits_.size(); ++k) {
        Pair p = exits_[k];
        if (!p.a) continue;
        auto it = std::lower_bound(contacts_.begin(), contacts_.end(), p, PairLess);
        if (it == contacts_.end() || !(*it == p)) continue;
        contacts_.erase(it);
        SendExit(*p.a, *p.b);
        SendExit(*p.b, *p.a);
    }
    // Then enters: a contact exists from the moment its first enter is sent.
    for (size_t k = 0; k < enters_.size(); ++k) {
        Pair p = enters_[k];
        if (!p.a || !p.a->registered_ || !p.b->registered_) continue;
        contacts_.insert(std::lower_bound(contacts_.begin(), contacts_.end(), p, PairLess), p);
        SendEnter(*p.a, *p.b);
        // The first callback may have made the pair leave (and sent its exit) already.
        if (!enters_[k].a) continue;
        SendEnter(*p.b, *p.a);
    }
    exits_.clear();
    enters_.clear();
    stepping_ = false;
}

}  // namespace engine
