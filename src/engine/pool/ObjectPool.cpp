#include "engine/pool/ObjectPool.h"

#include <algorithm>
#include <string>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Template.h"

namespace engine {

ObjectPool::ObjectPool() {
    buckets_.reserve(16);
    members_.reserve(256);
}

ObjectPool::~ObjectPool() {
    // A pool owned by a component takes its kept instances with it; the shared pool outlives every object.
    if (GameObject* container = container_.Get(); container && Runtime::HasCurrent())
        GameObject::Destroy(container);
}

ObjectPool& ObjectPool::Shared() {
    return Runtime::Current().Service<ObjectPool>();
}

uint32_t ObjectPool::BucketFor(const Template& tmpl) {
    for (uint32_t i = 0; i < buckets_.size(); ++i)
        if (buckets_[i].tmpl == &tmpl) return i;
    buckets_.push_back(Bucket{&tmpl, {}});
    buckets_.back().kept.reserve(64);
    return static_cast<uint32_t>(buckets_.size() - 1);
}

GameObject* ObjectPool::Container() {
    if (GameObject* container = container_.Get(); container && !container->IsDestroyRequested())
        return container;
    GameObject* container = GameObject::Create("ObjectPool");
    container->SetActive(false);
    container_ = Ref<GameObject>(container);
    return container;
}

void ObjectPool::Track(GameObject* obj, uint32_t bucket, bool kept) {
    if (members_.size() >= sweepAtSize_) {
        ForgetDead();
        sweepAtSize_ = std::max<size_t>(512, members_.size() * 2);
    }
    members_[obj] = Member{Ref<GameObject>(obj), bucket, kept};
}

void ObjectPool::ForgetDead() {
    std::erase_if(members_, [](const auto& entry) { return entry.second.object.Get() != entry.first; });
    for (Bucket& b : buckets_) std::erase_if(b.kept, [](const Ref<GameObject>& r) { return !r; });
}

GameObject* ObjectPool::Get(const Template& tmpl, GameObject* parent) {
    const uint32_t bucket = BucketFor(tmpl);
    std::vector<Ref<GameObject>>& kept = buckets_[bucket].kept;
    while (!kept.empty()) {
        GameObject* obj = kept.back().Get();
        kept.pop_back();
        if (!obj || obj->IsDestroyRequested()) continue;  // destroyed behind the pool's back
        auto it = members_.find(obj);
        if (it == members_.end() || it->second.object.Get() != obj) continue;
        it->second.kept = false;
        obj->SetActive(false);  // in case someone woke it while it was kept
        // Kept instances live under the container, so this always moves it: it lands as the last child.
        obj->SetParent(parent);
        obj->SetActive(true);
        return obj;
    }
    GameObject* obj = Instantiate(tmpl, parent);
    if (!obj) {
        Log::Error("ObjectPool: template '" + tmpl.name + "' built no object");
        return nullptr;
    }
    Track(obj, bucket, false);
    return obj;
}

void ObjectPool::Release(GameObject* obj) {
    if (!obj) return;
    auto it = members_.find(obj);
    if (it == members_.end() || it->second.object.Get() != obj) {
        if (it != members_.end()) members_.erase(it);  // a dead instance's address, now reused
        Log::Error("ObjectPool: '" + obj->name() +
                   "' was not made by this pool and cannot be released to it");
        return;
    }
    if (it->second.kept) {
        Log::Warning("ObjectPool: '" + obj->name() + "' was released twice; the second release is ignored");
        return;
    }
    if (obj->IsDestroyRequested()) {
        members_.erase(it);
        return;
    }
    GameObject* container = Container();
    it->second.kept = true;
    obj->SetActive(false);
    obj->SetParent(container);
    buckets_[it->second.bucket].kept.emplace_back(obj);
}

void ObjectPool::Prewarm(const Template& tmpl, size_t count) {
    const uint32_t bucket = BucketFor(tmpl);
    GameObject* container = Container();
    for (size_t i = 0; i < count; ++i) {
        // Built under the inactive container, its components wake only on their first activation.
        GameObject* obj = Instantiate(tmpl, container);
        if (!obj) {
            Log::Error("ObjectPool: template '" + tmpl.name + "' built no object");
            return;
        }
        obj->SetActive(false);
        Track(obj, bucket, true);
        buckets_[bucket].kept.emplace_back(obj);
    }
}

size_t ObjectPool::AvailableCount(const Template& tmpl) const {
    for (const Bucket& b : buckets_) {
        if (b.tmpl != &tmpl) continue;
        return static_cast<size_t>(std::count_if(b.kept.begin(), b.kept.end(), [](const Ref<GameObject>& r) {
            return r && !r->IsDestroyRequested();
        }));
    }
    return 0;
}

bool ObjectPool::Owns(const GameObject* obj) const {
    auto it = members_.find(obj);
    return obj && it != members_.end() && it->second.object.Get() == obj;
}

void ObjectPool::BeforeSceneUnload() {
    // Everything of the active scene is about to go, kept instances included; only instances the game
    // moved to the persistent scene stay.
    const Scene* persistent = &Runtime::Current().persistentScene();
    std::erase_if(members_, [persistent](const auto& entry) {
        const GameObject* obj = entry.second.object.Get();
        return obj != entry.first || obj->scene() != persistent;
    });
    for (Bucket& b : buckets_)
        std::erase_if(b.kept,
                      [persistent](const Ref<GameObject>& r) { return !r || r->scene() != persistent; });
    container_.Reset();
}

}  // namespace engine
