#include "ui/DownloadProgressDetails.h"

#include <cmath>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "ui/Localization.h"

std::string DownloadProgressDetails::Describe(double doneBytes, double totalBytes, double bytesPerSecond) {
    std::string line = Localization::FormatNumber(std::floor(doneBytes), 0) + " / " +
                       Localization::FormatNumber(totalBytes, 0) + " B";
    if (bytesPerSecond > 0) {
        const int left = static_cast<int>(std::ceil(std::max(0.0, totalBytes - doneBytes) / bytesPerSecond));
        const std::string seconds = (left % 60 < 10 ? "0" : "") + std::to_string(left % 60);
        line += " \u00b7 " + Localization::FormatNumber(bytesPerSecond / 1e6, 2) + " MB/s \u00b7 " +
                std::to_string(left / 60) + ":" + seconds;
    }
    return line;
}

void DownloadProgressDetails::Update() {
    DownloadPanel* p = panel.Get();
    engine::Text* text = detailsText.Get();
    if (!p || !text || !p->Window() || !p->Window()->activeInHierarchy()) {
        samples_.clear();
        return;
    }
    const double total = static_cast<double>(p->downloadSizeBytes);
    const double done = total * p->progress;
    const double now = engine::Time::time();
    samples_.emplace_back(now, done);
    while (samples_.size() > 2 && now - samples_.front().first > 2.0) samples_.pop_front();
    const double span = now - samples_.front().first;
    const double speed = span > 0 ? (done - samples_.front().second) / span : 0;
    text->text = Describe(done, total, speed);
    if (p->progress >= 1 && !completeLogged_) {
        completeLogged_ = true;
        engine::Log::Info("Download progress: 100 % of " + std::to_string(static_cast<int64_t>(total)) +
                          " bytes");
    }
}
