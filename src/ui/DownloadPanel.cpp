#include "ui/DownloadPanel.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/Localization.h"

void DownloadPanel::SetDownloadSize(int32_t bytes) {
    downloadSizeBytes = bytes;
    downloadSizeMB = static_cast<float>(bytes) / 1000000.0f;
}

void DownloadPanel::SetText(float downloadProgress) {
    const float p = std::clamp(downloadProgress, 0.0f, 1.0f);
    progress = p;
    if (downloadText) {
        downloadText->text = Localization::GetText(WordIDs::TOOLTIP_DOWNLOADING_NEW_CONTENT) + " " +
                             Localization::FormatNumber(p * 100.0f, 1) + "% (" +
                             Localization::FormatNumber(downloadSizeMB * p, 2) + "MB/" +
                             Localization::FormatNumber(downloadSizeMB, 2) + "MB)";
    }
    const float frameSeconds =
        engine::Runtime::HasCurrent() ? static_cast<float>(engine::Runtime::Current().deltaTime()) : 0.0f;
    const float step = FILL_PER_SECOND * std::max(0.0f, frameSeconds);
    ratio = p > ratio ? std::min(p, ratio + step) : std::max(p, ratio - step);
    if (image) image->fillAmount = ratio;
}

void DownloadPanel::ShowCompletedText() {
    progress = 1;
    if (downloadText) downloadText->text = Localization::GetText(WordIDs::TOOLTIP_DOWNLOAD_COMPLETED);
}
