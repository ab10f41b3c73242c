#include "engine/audio/OggVorbisClip.h"

#include <fstream>
#include <iterator>

#include "engine/app/Log.h"
#include "engine/audio/OggVorbisStream.h"

namespace engine {

std::shared_ptr<const AudioClip> OggVorbisClip::Load(const std::filesystem::path& file, AudioLoadType type,
                                                     std::string name) {
    if (name.empty()) name = file.stem().string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("The sound file " + file.string() + " couldn't be opened");
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromMemory(std::move(name), std::move(bytes), type);
}

std::shared_ptr<const AudioClip> OggVorbisClip::FromMemory(std::string name, std::vector<unsigned char> bytes,
                                                           AudioLoadType type) {
    auto shared = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    std::shared_ptr<OggVorbisStream> stream = OggVorbisStream::Open(shared, name);
    if (!stream) return nullptr;
    const double seconds = static_cast<double>(stream->frames()) / stream->sampleRate();
    const bool streamed =
        type == AudioLoadType::Streaming || (type == AudioLoadType::Auto && seconds > STREAM_ABOVE_SECONDS);
    if (streamed)
        return AudioClip::CreateStreaming(std::move(name), stream->sampleRate(), stream->channels(),
                                          stream->frames(), stream);
    // Decoded whole: read the stream from start to end once.
    std::vector<float> pcm(static_cast<size_t>(stream->frames()) * static_cast<size_t>(stream->channels()));
    constexpr int CHUNK = 4096;
    for (int64_t f = 0; f < stream->frames(); f += CHUNK) {
        const int n = static_cast<int>(std::min<int64_t>(CHUNK, stream->frames() - f));
        stream->ReadFrames(f, pcm.data() + static_cast<size_t>(f) * static_cast<size_t>(stream->channels()),
                           n);
    }
    return AudioClip::Create(std::move(name), stream->sampleRate(), stream->channels(), std::move(pcm));
}

}  // namespace engine
