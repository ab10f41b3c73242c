// Plays an input script into the input system, a step a frame as game time reaches it (see InputScript).
// Call Update once a frame before the runtime steps.
#pragma once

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
    bool finished() const { return next_ >= steps_.size() && !releasePending_; }

private:
    void Run(const InputScriptStep& step, double platformNow);
    void LogSceneChange();

    std::vector<InputScriptStep> steps_;
    ScreenshotFn screenshot_;
    size_t next_ = 0;
    double due_ = 0;
    bool releasePending_ = false;
    InputScriptStep pending_;
    std::string lastScene_;
};
