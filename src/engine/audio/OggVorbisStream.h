// A streamed Ogg Vorbis clip's source: the compressed file held in memory, decoded on demand into a
// short window of float frames. The mixer reads forward with a small overlap, served from the window;
// a read elsewhere seeks. The decoder's memory is reserved when the stream is made, so reading never
// allocates (safe in the audio callback).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClipStream.h"

struct stb_vorbis;

namespace engine {

class OggVorbisStream : public AudioClipStream {
public:
    static constexpr int WINDOW_FRAMES = 8192;

    // Null (with a logged reason) when the bytes are not a readable Ogg Vorbis stream.
    static std::shared_ptr<OggVorbisStream> Open(std::shared_ptr<const std::vector<unsigned char>> bytes,
                                                 const std::string& name);
    ~OggVorbisStream() override;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    // Seeks made so far (a sequential play makes none after the start).
    int64_t seeks() const { return seeks_; }

    void ReadFrames(int64_t startFrame, float* out, int frames) override;

    OggVorbisStream() = default;

private:
    void Seek(int64_t frame);
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    std::vector<char> decoderMemory_;
    stb_vorbis* decoder_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    std::vector<float> window_;  // interleaved frames [windowStart_, windowStart_ + windowCount_)
    int64_t windowStart_ = 0;
    int windowCount_ = 0;
    bool ended_ = false;
    int64_t seeks_ = 0;
    std::mutex mutex_;
};

}  // namespace engine
