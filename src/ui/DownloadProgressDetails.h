// The line under the download panel's bar: bytes done of the whole, the speed over the last two
// seconds and the time left at that speed ("11,234,422 / 22,468,845 B · 4.21 MB/s · 0:03"), rebuilt
// each frame while the panel is open. It logs once when the download reaches 100 %.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"
#include "ui/DownloadPanel.h"

class DownloadProgressDetails : public engine::Component {
public:
    engine::Ref<DownloadPanel> panel;  // authored
    engine::Ref<engine::Text> detailsText;

    void Update() override;

    // The line for `doneBytes` of `totalBytes` at `bytesPerSecond` (0: not known yet).
    static std::string Describe(double doneBytes, double totalBytes, double bytesPerSecond);

private:
    std::deque<std::pair<double, double>> samples_;  // (game time, bytes done)
    bool completeLogged_ = false;
};
