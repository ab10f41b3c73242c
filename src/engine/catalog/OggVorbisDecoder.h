// Decodes Ogg Vorbis bytes (a clip of a content pack) into an AudioClip held in memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;

class OggVorbisDecoder {
public:
    // Nothing, with the reason in `error`, when the bytes are not Ogg Vorbis.
    static std::shared_ptr<const AudioClip> Decode(const std::string& name, std::string_view bytes, std::string* error);
};

}  // namespace engine
