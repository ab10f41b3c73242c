// Encodes stereo float PCM as Ogg Vorbis (libvorbisenc, variable bit rate) into memory.
#pragma once

#include <string>

#include "MusicRenderer.h"

namespace content {

// `quality` is libvorbisenc's VBR quality, -0.1 (smallest) to 1.0 (best). Empty on an encoder failure.
std::string EncodeOggVorbis(const Pcm& pcm, float quality = 0.2f);

}  // namespace content
