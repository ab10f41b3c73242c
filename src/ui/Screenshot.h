// Store pictures in every language, a developer tool: when the hotkey is enabled (riffline --developer),
// the space key makes each Screenshot component switch the texts to its language, wait 1 s and capture the
// screen into Screenshots/<Language>/<imageName>_<Language>_<w>x<h>.png (relative to `folder`, the data
// folder by default). Components of one scene take turns, so every picture shows its own language; the
// language shown before is restored after the last one. Without the flag Space is only a lane key.
#pragma once

#include <filesystem>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/runtime/Component.h"
#include "ui/SupportedLanguages.h"

class Screenshot : public engine::Component {
public:
    // Authored.
    SupportedLanguages language = SupportedLanguages::English;
    std::string imageName;
    std::filesystem::path folder;  // where "Screenshots" is made; empty: the data folder

    // Off by default: players never trigger it.
    static void SetHotkeyEnabled(bool enabled);
    static bool HotkeyEnabled();

    void Update() override;
    engine::Routine StartScreenshot();
    // The file of this component's picture on a screen of the given size.
    std::filesystem::path FileFor(int widthPixels, int heightPixels) const;
};
