// Audio clips from Ogg Vorbis files (stb_vorbis): short sounds are decoded whole into memory, long music
// is streamed (the compressed file stays in memory and is decoded as it plays). Loading happens on the
// caller's thread; the clip is then shared by everyone who plays it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class AudioLoadType {
    Auto,              // decode whole when shorter than STREAM_ABOVE_SECONDS, stream otherwise
    DecompressOnLoad,  // decode whole
    Streaming,         // decode while playing
};

class OggVorbisClip {
public:
    static constexpr double STREAM_ABOVE_SECONDS = 10;

    // Null with a logged reason when the file is missing or not Ogg Vorbis. The clip's name is the file's
    // stem unless given.
    static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& file,
                                                 AudioLoadType type = AudioLoadType::Auto,
                                                 std::string name = "");
    static std::shared_ptr<const AudioClip> FromMemory(std::string name, std::vector<unsigned char> bytes,
                                                       AudioLoadType type = AudioLoadType::Auto);
};

}  // namespace engine
