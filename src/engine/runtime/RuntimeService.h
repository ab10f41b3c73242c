// A facility that takes part in every frame (input, routines, tweens, physics…). The runtime owns one
// instance of each service type, created on first use, and calls its phases in creation order.
#pragma once

namespace engine {

class RuntimeService {
public:
    virtual ~RuntimeService() = default;
    // Before the frame's Start and Update calls: input and main-thread completions arrive here.
    virtual void BeforeUpdate() {}
    // After every Update: delayed calls, routines and tweens advance.
    virtual void AfterUpdate() {}
    // After LateUpdate: the physics step.
    virtual void AfterLateUpdate() {}
    // After end-of-frame destruction and scene replacement.
    virtual void EndOfFrame() {}
    // Right before the objects of the active scene are destroyed by a scene load.
    virtual void BeforeSceneUnload() {}
};

}  // namespace engine
