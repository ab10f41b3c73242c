// The game's generated sounds by name ("click", "open", "close", "popup", "whoosh", "enter_game", ...):
// each is <name>.ogg in the sound folder that the build writes (RIFFLINE_SFX_DIR in the environment
// overrides it), with its volume and spread from assets/ui/sounds.json. A sound whose file is missing
// is a short silence (logged once), so scenes run the same without the build's sounds.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/SFXClip.h"

class SfxLibrary {
public:
    // Loaded on first use and kept for the run.
    static std::shared_ptr<const SFXClip> Get(const std::string& name);
    // The names listed in sounds.json under "ui" or "game".
    static std::vector<std::string> Names(const std::string& kind);
    static std::filesystem::path Folder();
};
