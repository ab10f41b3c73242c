// Decodes an audio file with libaubio's sources (WAV, Ogg Vorbis, FLAC, MP3 and more through its backends)
// into stereo float PCM, plus a mono mix for analysis.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "MusicRenderer.h"

namespace content {

struct DecodedAudio {
    int sampleRate = 0;
    std::vector<float> mono;
    Pcm stereo;
};

// `sampleRate` 0 keeps the file's own rate; another value asks the decoder to resample. False with the
// reason when the file cannot be read or holds no sound.
bool DecodeAudioFile(const std::filesystem::path& file, DecodedAudio& out, std::string* error,
                     int sampleRate = 0);

}  // namespace content
