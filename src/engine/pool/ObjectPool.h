// Reuses scene objects built from templates (notes, trail markers, list rows) so that play creates no
// objects once the pool has grown: Get hands out a kept instance or builds a new one, Release puts one back.
//   GameObject* tile = ObjectPool::Shared().Get(*tileTemplate, lane);   ...
//   ObjectPool::Shared().Release(tile);
// The shared pool is a runtime service; a component may also own an ObjectPool of its own.
// Kept instances are inactive children of a hidden object of the active scene, so a scene load
// destroys them with the scene; the pool forgets them then (and whenever it finds one dead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"

namespace engine {

class GameObject;
struct Template;

class ObjectPool : public RuntimeService {
public:
    ObjectPool();
    ~ObjectPool() override;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // The current runtime's pool, created on first use.
    static ObjectPool& Shared();

    // An active instance of `tmpl`, placed as the last child of `parent` (or a root of the active scene).
    // A kept instance is reparented while inactive and activated last, so its OnEnable runs on every
    // reuse; it keeps the state it was released with (OnEnable is where a component resets itself).
    // Instances are keyed by the template's address: the template must outlive the pool's use of it.
    GameObject* Get(const Template& tmpl, GameObject* parent = nullptr);
    // Deactivates `obj` (OnDisable runs) and keeps it for the next Get of its template. Only roots of
    // instances made by this pool may be released; a second release of the same instance is ignored.
    // Tweens on it keep running: its owner kills them (tween::KillTweensOf) when that matters.
    void Release(GameObject* obj);
    // Builds `count` more kept instances up front, inactive: their Awake and OnEnable wait for their Get.
    void Prewarm(const Template& tmpl, size_t count);

    // Kept (released, live) instances of `tmpl` ready for Get.
    size_t AvailableCount(const Template& tmpl) const;
    // True for a live instance made by this pool, whether handed out or kept.
    bool Owns(const GameObject* obj) const;

    void BeforeSceneUnload() override;

private:
    struct Bucket {
        const Template* tmpl;
        std::vector<Ref<GameObject>> kept;  // most recently released last
    };
    struct Member {
        Ref<GameObject> object;
        uint32_t bucket;
        bool kept;
    };

    uint32_t BucketFor(const Template& tmpl);
    GameObject* Container();
    void Track(GameObject* obj, uint32_t bucket, bool kept);
    void ForgetDead();

    std::vector<Bucket> buckets_;
    std::unordered_map<const GameObject*, Member> members_;
    Ref<GameObject> container_;
    size_t sweepAtSize_ = 512;  // members_ is swept of dead entries when it grows past this
};

}  // namespace engine
