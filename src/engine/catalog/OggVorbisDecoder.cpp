#include "engine/catalog/OggVorbisDecoder.h"

#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "engine/audio/AudioClip.h"

// The decoder's implementation is compiled into this file under names of its own, so it cannot clash with
// another copy elsewhere in the program.
#define stb_vorbis_close riffline_catalog_stb_vorbis_close
#define stb_vorbis_decode_memory riffline_catalog_stb_vorbis_decode_memory
#define stb_vorbis_get_comment riffline_catalog_stb_vorbis_get_comment
#define stb_vorbis_get_error riffline_catalog_stb_vorbis_get_error
#define stb_vorbis_get_file_offset riffline_catalog_stb_vorbis_get_file_offset
#define stb_vorbis_get_frame_float riffline_catalog_stb_vorbis_get_frame_float
#define stb_vorbis_get_frame_short riffline_catalog_stb_vorbis_get_frame_short
#define stb_vorbis_get_frame_short_interleaved riffline_catalog_stb_vorbis_get_frame_short_interleaved
#define stb_vorbis_get_info riffline_catalog_stb_vorbis_get_info
#define stb_vorbis_get_sample_offset riffline_catalog_stb_vorbis_get_sample_offset
#define stb_vorbis_get_samples_float riffline_catalog_stb_vorbis_get_samples_float
#define stb_vorbis_get_samples_float_interleaved riffline_catalog_stb_vorbis_get_samples_float_interleaved
#define stb_vorbis_get_samples_short riffline_catalog_stb_vorbis_get_samples_short
#define stb_vorbis_get_samples_short_interleaved riffline_catalog_stb_vorbis_get_samples_short_interleaved
#define stb_vorbis_open_memory riffline_catalog_stb_vorbis_open_memory
#define stb_vorbis_seek riffline_catalog_stb_vorbis_seek
#define stb_vorbis_seek_frame riffline_catalog_stb_vorbis_seek_frame
#define stb_vorbis_seek_start riffline_catalog_stb_vorbis_seek_start
#define stb_vorbis_stream_length_in_samples riffline_catalog_stb_vorbis_stream_length_in_samples
#define stb_vorbis_stream_length_in_seconds riffline_catalog_stb_vorbis_stream_length_in_seconds
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow=local"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace engine {

std::shared_ptr<const AudioClip> OggVorbisDecoder::Decode(const std::string& name, std::string_view bytes,
                                                          std::string* error) {
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &err, nullptr);
    if (!v) {
        if (error) *error = "not Ogg Vorbis audio";
        return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    unsigned int frames = stb_vorbis_stream_length_in_samples(v);
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    std::vector<float> chunk(4096 * channels);
    for (;;) {
        int got = stb_vorbis_get_samples_float_interleaved(v, channels, chunk.data(), static_cast<int>(chunk.size()));
        if (got <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<size_t>(got) * channels);
    }
    stb_vorbis_close(v);
    if (samples.empty()) {
        if (error) *error = "the audio holds no sound";
        return nullptr;
    }
    return AudioClip::Create(name, static_cast<int>(info.sample_rate), channels, std::move(samples));
}

}  // namespace engine
