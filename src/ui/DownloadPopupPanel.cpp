#include "ui/DownloadPopupPanel.h"

#include "engine/ui/Text.h"
#include "ui/Localization.h"

std::string DownloadPopupPanel::SizeText(int64_t downloadSizeBytes) {
    const float megabytes = static_cast<float>(downloadSizeBytes) / 1000000.0f;
    return Localization::GetText(WordIDs::TOOLTIP_CONTENT_DOWNLOAD_REQUIRED) + ": (" +
           Localization::FormatNumber(megabytes, 2) + "MB)";
}

void DownloadPopupPanel::SetDownloadSize(int64_t downloadSizeBytes) {
    if (contentText) contentText->text = SizeText(downloadSizeBytes);
}
