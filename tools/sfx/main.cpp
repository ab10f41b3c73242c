// riffline-sfx --out FOLDER: writes every synthesized sound as FOLDER/<name>.ogg.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "OggVorbisWriter.h"
#include "SoundSynth.h"

// Synthesizes the whole set of sounds in memory, then encodes and writes them one at a time,
// stopping at the first failure with files already written left in place. Exit codes are 0 for
// success, 1 for a failed sound and 2 for bad usage.
int main(int argc, char** argv) {
    std::filesystem::path out;
    // Stopping one short keeps argv[i + 1] a real argument, so a trailing --out without a value
    // falls through to the usage message. If --out is repeated, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out") out = argv[i + 1];
    if (out.empty()) {
        std::fprintf(stderr, "usage: riffline-sfx --out FOLDER\n");
        return 2;
    }
    std::error_code ec;
    // The error_code overload doesn't throw on a filesystem error; a folder that can't be created
    // shows up below when the file fails to open.
    std::filesystem::create_directories(out, ec);
    for (const sfx::Sound& sound : sfx::SynthesizeAll()) {
        const std::string bytes = content::EncodeOggVorbis(sound.pcm, 0.4f);
        const std::filesystem::path file = out / (sound.name + ".ogg");
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // An empty encoding counts as failure, since writing zero bytes would leave the stream
        // good.
        if (bytes.empty() || !f) {
            std::fprintf(stderr, "riffline-sfx: could not write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
