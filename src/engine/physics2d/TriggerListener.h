// Receives trigger contacts of the colliders on its object. A component that wants OnTriggerEnter2D and
// OnTriggerExit2D derives from Component and from this interface; the physics step finds it on the object.
#pragma once

namespace engine {

class BoxCollider2D;

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    // `other` is the collider on the other object of the contact. It is borrowed for the call only.
    virtual void OnTriggerEnter2D(BoxCollider2D& other) { (void)other; }
    // Also sent at once when either collider is disabled, deactivated or destroyed while in contact.
    virtual void OnTriggerExit2D(BoxCollider2D& other) { (void)other; }
};

}  // namespace engine
