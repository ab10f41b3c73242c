#include "TrackImporter.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "AudioDecoder.h"
#include "ChartMaker.h"
#include "ContentBuilder.h"
#include "Files.h"
#include "MusicRenderer.h"
#include "OggVorbisWriter.h"
#include "Painter.h"
#include "engine/catalog/PackFile.h"

namespace content {

namespace fs = std::filesystem;

namespace {

std::vector<Onset> DetectOnsets(const DecodedAudio& audio) {
    const uint_t window = 1024, hop = 256;
    aubio_onset_t* onset = new_aubio_onset("default", window, hop, static_cast<uint_t>(audio.sampleRate));
    aubio_onset_set_minioi_ms(onset, 40);
    fvec_t* in = new_fvec(hop);
    fvec_t* out = new_fvec(1);
    std::vector<Onset> onsets;
    // The loudness of each hop tells how long a note rings after its onset.
    std::vector<float> rms;
    for (size_t at = 0; at + hop <= audio.mono.size(); at += hop) {
        float energy = 0;
        for (uint_t i = 0; i < hop; ++i) {
            in->data[i] = audio.mono[at + i];
            energy += in->data[i] * in->data[i];
        }
        rms.push_back(std::sqrt(energy / hop));
        aubio_onset_do(onset, in, out);
        // The detector reports the start of any file as an onset; a note needs something to play.
        if (out->data[0] != 0 && aubio_onset_get_last_s(onset) > 0.05) {
            Onset o;
            o.seconds = aubio_onset_get_last_s(onset);
            o.strength = aubio_onset_get_descriptor(onset);
            onsets.push_back(o);
        }
        if ((at / hop) % 4096 == 0)
            std::fprintf(stderr, "riffline-content: detecting onsets... %3.0f%%\r",
                         100.0 * at / audio.mono.size());
    }
    std::fprintf(stderr, "\n");
    del_fvec(in);
    del_fvec(out);
    del_aubio_onset(onset);
    // A note is held while its loudness stays above half its peak, up to the next onset.
    const double hopSeconds = static_cast<double>(hop) / audio.sampleRate;
    for (size_t i = 0; i < onsets.size(); ++i) {
        size_t from = static_cast<size_t>(onsets[i].seconds / hopSeconds);
        size_t to =
            i + 1 < onsets.size() ? static_cast<size_t>(onsets[i + 1].seconds / hopSeconds) : rms.size();
        float peak = 0;
        size_t k = from;
        for (; k < std::min(to, from + 8) && k < rms.size(); ++k) peak = std::max(peak, rms[k]);
        for (k = from + 8; k < to && k < rms.size() && rms[k] > 0.5f * peak; ++k) {
        }
        double sustain = (static_cast<double>(k) - from) * hopSeconds;
        onsets[i].sustainSeconds = sustain >= 0.8 ? sustain - 0.2 : 0;
    }
    return onsets;
}

}  // namespace

std::string IdentifierFromTitle(const std::string& title) {
    std::string id;
    bool gap = false;
    for (unsigned char c : title) {
        if (std::isalnum(c)) {
            if (gap && !id.empty()) id.push_back('_');
            id.push_back(static_cast<char>(std::tolower(c)));
            gap = false;
        } else {
            gap = true;
        }
    }
    return id.substr(0, 64);
}

int RunImport(const ImportOptions& options) {
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "riffline-content import: %s\n", why.c_str());
        return 1;
    };
    std::error_code ec;
    if (!fs::is_regular_file(options.audioFile, ec))
        return fail("no such audio file: " + options.audioFile.string());
    std::string error;
    auto worlds = ReadWorlds(options.sourceFolder, &error);
    if (!worlds) return fail(error);
    const WorldSource* world = nullptr;
    std::string known;
    for (const WorldSource& w : *worlds) {
        if (w.worldId == options.worldId) world = &w;
        known += (known.empty() ? "" : ", ") + w.worldId;
    }
    if (!world) return fail("unknown world '" + options.worldId + "' (the worlds are: " + known + ")");
    if (options.title.empty() || options.artist.empty()) return fail("--title and --artist are required");
    if (options.difficulty < 1 || options.difficulty > 10) return fail("--difficulty must lie in 1..10");
    std::string id = options.identifier.empty() ? IdentifierFromTitle(options.title) : options.identifier;
    if (id.empty() || !engine::PackFile::IsPlainName(id))
        return fail("cannot make an identifier from '" + options.title + "'");

    DecodedAudio audio;
    if (!DecodeAudioFile(options.audioFile, audio, &error)) return fail(error);
    const double seconds = static_cast<double>(audio.mono.size()) / audio.sampleRate;
    std::fprintf(stderr, "riffline-content: %s: %.1f s at %d Hz\n",
                 options.audioFile.filename().string().c_str(), seconds, audio.sampleRate);
    std::vector<ChartNote> notes = MakeChart(DetectOnsets(audio), options.difficulty);
    std::string chart = ChartText(id, 0, notes);

    // Ogg Vorbis sources are kept as they are; anything else is encoded.
    std::string encoded;
    auto original = ReadFile(options.audioFile);
    if (original && OggDurationSeconds(*original) > 0)
        encoded = *original;
    else
        encoded = EncodeOggVorbis(audio.stereo, 0.4f);
    std::string excerpt =
        EncodeOggVorbis(Excerpt(audio.stereo, seconds > 40 ? seconds * 0.3 : 0, 15.0), 0.2f);
    if (encoded.empty() || excerpt.empty()) return fail("cannot encode the audio as Ogg Vorbis");
    const double audioSeconds = OggDurationSeconds(encoded);
    if (auto problem = CheckChart(chart, audioSeconds))
        return fail("the chart made is not playable: " + *problem);

    nlohmann::json record = {{"identifier", id},
                             {"title", options.title},
                             {"artist", options.artist},
                             {"level", options.difficulty},
                             {"difficulty", options.difficulty},
                             {"description", "Imported from " + options.audioFile.filename().string()},
                             {"link", ""},
                             {"isDebug", false},
                             {"world", "world_" + world->worldId}};
    const fs::path dir = options.outFolder / "tracks" / id;
    if (!WriteFile(dir / "audio.ogg", encoded) || !WriteFile(dir / "excerpt.ogg", excerpt) ||
        !WriteFile(dir / "chart.json", chart) ||
        !WriteFile(dir / "artwork.png", PaintArtwork(world->palette, SeedOf(id))) ||
        !WriteFile(dir / "track.json", record.dump(1) + "\n"))
        return fail("cannot write into " + dir.string());
    if (!WriteUserCatalog(options.outFolder, &error)) return fail(error);
    std::fprintf(stderr, "riffline-content: imported '%s' as %s in %s: %zu notes over %.1f s\n",
                 options.title.c_str(), id.c_str(), options.worldId.c_str(), notes.size(), audioSeconds);
    return 0;
}

}  // namespace content
