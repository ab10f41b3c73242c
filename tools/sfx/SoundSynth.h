// The sounds of the interface and of the game, synthesized from oscillators, noise and envelopes (no
// recordings): each is stereo float PCM at 48 kHz, the same on every run.
#pragma once

#include <string>
#include <vector>

#include "MusicRenderer.h"

namespace sfx {

struct Sound {
    std::string name;  // the file is <name>.ogg
    content::Pcm pcm;
};

// Every sound the game plays: click, open, close, popup, whoosh, enter_game, gate_slam.
std::vector<Sound> SynthesizeAll();

}  // namespace sfx
