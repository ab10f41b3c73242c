// The panel shown while the content packs download: "Downloading new content 50.0% (6.17MB/12.35MB)"
// and a bar that follows the progress no faster than 5 per second, then the completed text.
// A MainPanel: DownloadManager opens it, feeds it the progress each frame and closes it.
#pragma once

#include <cstdint>

#include "engine/runtime/Object.h"
#include "ui/MainPanel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class DownloadPanel : public MainPanel {
public:
    // Authored.
    engine::Ref<engine::Text> downloadText;
    engine::Ref<engine::Image> image;  // drawn filled to `ratio`
    // The whole download in megabytes of 1,000,000 bytes.
    float downloadSizeMB = 0;
    // The fill shown, 0..1; trails the true progress.
    float ratio = 0;
    // The whole download in bytes, as given.
    int32_t downloadSizeBytes = 0;
    // The last progress given to SetText, 0..1.
    float progress = 0;

    static constexpr float FILL_PER_SECOND = 5;

    void SetDownloadSize(int32_t downloadSizeBytes);
    // `downloadProgress` 0..1: rebuilds the text and moves the bar toward it by this frame's allowance.
    void SetText(float downloadProgress);
    void ShowCompletedText();
};
