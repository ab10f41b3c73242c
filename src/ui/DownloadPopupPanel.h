// The consent popup before the content download: "Download required: (12.35MB)" and one button, whose
// press starts the download. DownloadManager spawns it (PopupSpawner), fills the text and closes it on
// the press.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/Object.h"
#include "ui/PopupPanel.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class DownloadPopupPanel : public PopupPanel {
public:
    // Authored.
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::Button> buttonClose;

    // "{TOOLTIP_CONTENT_DOWNLOAD_REQUIRED}: ({MB}MB)", the megabytes with two decimals in the player's locale.
    static std::string SizeText(int64_t downloadSizeBytes);
    void SetDownloadSize(int64_t downloadSizeBytes);
};
