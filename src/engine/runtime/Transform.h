// Position and scale of a scene object relative to its parent. World values compose the parents'
// translations and scales (the game's 2D playfield needs no rotation).
#pragma once

#include "engine/runtime/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    virtual ~Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    // World position: the parent's world position plus this local position scaled by the parent's scale.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

private:
    GameObject& owner_;
    Vector3 localPosition_{};
    Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
