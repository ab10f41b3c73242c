// A short sound as authored: the clip with its volume and pitch and a random spread around each. Shared
// by every reference that plays it and never changed once made: hold it as std::shared_ptr<const SFXClip>.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"

struct SFXClip {
    std::shared_ptr<const engine::AudioClip> clip;
    float volume = 1;
    float volumeVariation = 0;  // each play: volume ± up to this
    float pitch = 1;
    float pitchVariation = 0;  // each play: pitch ± up to this
};
