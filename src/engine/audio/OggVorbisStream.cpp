#include "engine/audio/OggVorbisStream.h"

#include <algorithm>
#include <cstring>

#include "engine/app/Log.h"

// The one translation unit that compiles the decoder itself.
#include <stb/stb_vorbis.h>

namespace engine {

std::shared_ptr<OggVorbisStream> OggVorbisStream::Open(
    std::shared_ptr<const std::vector<unsigned char>> bytes, const std::string& name) {
    if (!bytes || bytes->empty()) return nullptr;
    auto s = std::make_shared<OggVorbisStream>();
    s->bytes_ = std::move(bytes);
    // The decoder's whole working memory, grown until the stream's setup fits.
    for (size_t size = 256 * 1024; size <= 16 * 1024 * 1024; size *= 2) {
        s->decoderMemory_.assign(size, 0);
        stb_vorbis_alloc alloc{s->decoderMemory_.data(), static_cast<int>(size)};
        int error = 0;
        s->decoder_ =
            stb_vorbis_open_memory(s->bytes_->data(), static_cast<int>(s->bytes_->size()), &error, &alloc);
        if (s->decoder_) break;
        if (error != VORBIS_outofmem) {
            Log::Error("The sound '" + name + "' is not a readable Ogg Vorbis stream (decoder error " +
                       std::to_string(error) + ")");
            return nullptr;
        }
    }
    if (!s->decoder_) {
        Log::Error("The sound '" + name + "' needs more decoder memory than allowed");
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(s->decoder_);
    s->sampleRate_ = static_cast<int>(info.sample_rate);
    s->channels_ = info.channels;
    s->frames_ = stb_vorbis_stream_length_in_samples(s->decoder_);
    s->window_.assign(static_cast<size_t>(WINDOW_FRAMES) * static_cast<size_t>(s->channels_), 0.0f);
    return s;
}

OggVorbisStream::~OggVorbisStream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

void OggVorbisStream::Seek(int64_t frame) {
    ++seeks_;
    windowCount_ = 0;
    ended_ = frame >= frames_;
    windowStart_ = frame;
    if (ended_) return;
    // stb_vorbis lands on a packet boundary at or before the frame and reports where it is (its own skip
    // to the exact frame is off by up to a packet): decode forward from there.
    if (!stb_vorbis_seek_frame(decoder_, static_cast<unsigned int>(frame))) {
        ended_ = true;
        return;
    }
    const int at = stb_vorbis_get_sample_offset(decoder_);
    if (at >= 0 && at <= frame) {
        windowStart_ = at;
    } else {
        stb_vorbis_seek_start(decoder_);
        windowStart_ = 0;
    }
}

void OggVorbisStream::ReadFrames(int64_t startFrame, float* out, int frames) {
    const size_t ch = static_cast<size_t>(channels_);
    std::fill(out, out + static_cast<size_t>(frames) * ch, 0.0f);
    std::lock_guard lock(mutex_);
    int64_t from = std::max<int64_t>(startFrame, 0);
    const int64_t to = std::min<int64_t>(startFrame + frames, frames_);
    while (from < to) {
        if (from < windowStart_ || from > windowStart_ + windowCount_) Seek(from);
        // Decode forward until the window reaches `to` or is full, first dropping frames before `from`.
        if (windowStart_ + windowCount_ < to && !ended_) {
            const int64_t drop = std::min<int64_t>(from - windowStart_, windowCount_);
            if (drop > 0 && windowCount_ + 1024 > WINDOW_FRAMES) {
                std::memmove(window_.data(), window_.data() + static_cast<size_t>(drop) * ch,
                             static_cast<size_t>(windowCount_ - drop) * ch * sizeof(float));
                windowStart_ += drop;
                windowCount_ -= static_cast<int>(drop);
            }
            while (windowStart_ + windowCount_ < to && windowCount_ < WINDOW_FRAMES) {
                const int got = stb_vorbis_get_samples_float_interleaved(
                    decoder_, channels_, window_.data() + static_cast<size_t>(windowCount_) * ch,
                    (WINDOW_FRAMES - windowCount_) * channels_);
                if (got <= 0) {
                    ended_ = true;
                    break;
                }
                windowCount_ += got;
            }
        }
        const int64_t available = std::min<int64_t>(to, windowStart_ + windowCount_);
        if (available <= from) break;  // the decoder ended early: the rest stays silent
        std::memcpy(out + static_cast<size_t>(from - startFrame) * ch,
                    window_.data() + static_cast<size_t>(from - windowStart_) * ch,
                    static_cast<size_t>(available - from) * ch * sizeof(float));
        from = available;
    }
}

}  // namespace engine
