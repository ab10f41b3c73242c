// Plays an input script into the input system, a step a frame as game time reaches it (see InputScript).
// Call Update once a frame before the runtime steps.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/InputScript.h"

class InputScriptPlayer {
public:
    using ScreenshotFn = std::function<bool(const std::string& file)>;

    InputScriptPlayer(std::vector<InputScriptStep> steps, ScreenshotFn screenshot);
    // `gameTime` is the runtime's time, `platformNow` the platform clock events are stamped with.
    void Update(double gameTime, double platformNow);
    // Headless runs: game time is held back to the machine's clock while the script plays.
    bool paceToRealTime = false;
    bool finished() const { return next_ >= steps_.size() && !releasePending_; }

private:
    void Run(const InputScriptStep& step, double platformNow);
    void LogSceneChange();

    std::vector<InputScriptStep> steps_;
    ScreenshotFn screenshot_;
    size_t next_ = 0;
    double due_ = 0;
    bool waiting_ = false;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point untilDeadline_;
    bool releasePending_ = false;
    InputScriptStep pending_;
    std::string lastScene_;
};
