// The headless platform: no window and no device. Each frame lasts exactly the chosen frame time;
// the simulated clock advances by it, and clocks that follow it (the headless audio device) are told.
#pragma once

#include <functional>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(double frameSeconds = 1.0 / 60.0) : frameSeconds_(frameSeconds) {}
    ~HeadlessPlatform() override;
    std::string Name() const override { return "Headless"; }
    bool Initialise() override { return true; }
    double BeginFrame() override;
    void EndFrame() override {}
    double Now() const override { return now_; }

    double frameSeconds() const { return frameSeconds_; }
    void SetFrameSeconds(double seconds) { frameSeconds_ = seconds; }
    // Called at the start of every frame with the simulated time that frame begins at, before updates.
    void AddFrameListener(std::function<void(double now, double frameSeconds)> listener);

    // The platform that is running, or null; lets tests and tools reach the simulated clock.
    static HeadlessPlatform* Active();

private:
    double frameSeconds_;
    double now_ = 0;
    std::vector<std::function<void(double, double)>> listeners_;
};

}  // namespace engine
