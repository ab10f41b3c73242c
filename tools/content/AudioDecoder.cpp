#include "AudioDecoder.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cstdio>

namespace content {

namespace fs = std::filesystem;

bool DecodeAudioFile(const fs::path& file, DecodedAudio& out, std::string* error, int sampleRate) {
    const uint_t hop = 1024;
    aubio_source_t* source =
        new_aubio_source(file.string().c_str(), static_cast<uint_t>(std::max(0, sampleRate)), hop);
    if (!source) {
        *error = "cannot decode " + file.string() + " (not an audio file this system reads)";
        return false;
    }
    out.sampleRate = static_cast<int>(aubio_source_get_samplerate(source));
    uint_t channels = std::max<uint_t>(1, aubio_source_get_channels(source));
    fmat_t* buffer = new_fmat(channels, hop);
    out.stereo.sampleRate = out.sampleRate;
    uint_t read = 0;
    size_t frames = 0;
    do {
        aubio_source_do_multi(source, buffer, &read);
        for (uint_t i = 0; i < read; ++i) {
            float l = buffer->data[0][i];
            float r = channels > 1 ? buffer->data[1][i] : l;
            out.mono.push_back(0.5f * (l + r));
            out.stereo.interleaved.push_back(l);
            out.stereo.interleaved.push_back(r);
        }
        frames += read;
        if (frames % (static_cast<size_t>(out.sampleRate) * 30) < hop)
            std::fprintf(stderr, "riffline-content: decoding... %.0f s\r",
                         static_cast<double>(frames) / out.sampleRate);
    } while (read == hop);
    del_fmat(buffer);
    del_aubio_source(source);
    if (out.mono.empty()) {
        *error = file.string() + " holds no sound";
        return false;
    }
    return true;
}

}  // namespace content
