// The source of a streamed clip's frames (a decoder reading from a file). Called from the audio thread;
// implementations must not block for long and must not allocate once warmed up.
#pragma once

#include <cstdint>

namespace engine {

class AudioClipStream {
public:
    virtual ~AudioClipStream() = default;
    // Writes `frames` interleaved frames starting at `startFrame` into `out`; frames past the end are zeros.
    virtual void ReadFrames(int64_t startFrame, float* out, int frames) = 0;
};

}  // namespace engine
