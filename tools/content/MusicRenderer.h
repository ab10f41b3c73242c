// Renders a score to stereo PCM with libfluidsynth and a General MIDI soundfont: two distorted rhythm
// guitars panned apart, bass, an overdriven lead and the drum kit on channel 10. One renderer per thread
// (the soundfont is loaded once per renderer and reused for every track it renders).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Score.h"

struct _fluid_synth_t;
struct _fluid_hashtable_t;

namespace content {

struct Pcm {
    int sampleRate = 48000;
    std::vector<float> interleaved;  // stereo frames
    double seconds() const { return interleaved.size() / 2.0 / sampleRate; }
};

class MusicRenderer {
public:
    MusicRenderer();
    ~MusicRenderer();
    MusicRenderer(const MusicRenderer&) = delete;
    MusicRenderer& operator=(const MusicRenderer&) = delete;

    // False, with the reason, when the soundfont cannot be loaded.
    bool Open(const std::string& soundfontPath, std::string* error);
    // The whole score plus `tailSeconds` of ring-out, peak-normalised.
    Pcm Render(const Score& score, double tailSeconds = 2.0);

private:
    _fluid_hashtable_t* settings_ = nullptr;
    _fluid_synth_t* synth_ = nullptr;
};

// A slice of `pcm` from `startSeconds` lasting `seconds`, with short fades at both ends.
Pcm Excerpt(const Pcm& pcm, double startSeconds, double seconds);

}  // namespace content
