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

// The tempo from the onsets' spacing: each interval between neighbouring onsets is folded by octaves
// into one beat of 100-200 BPM (the range metal lives in), the most common folded interval (5 ms bins)
// wins, and the intervals near it are averaged. 0 when there are too few onsets to tell.
int EstimateTempo(const std::vector<Onset>& onsets) {
    constexpr double kShortestBeat = 60.0 / 200, kLongestBeat = 60.0 / 100, kBin = 0.005;
    std::vector<double> folded;
    for (size_t i = 1; i < onsets.size(); ++i) {
        double gap = onsets[i].seconds - onsets[i - 1].seconds;
        if (gap < 0.05 || gap > 4) continue;
        while (gap < kShortestBeat) gap *= 2;
        while (gap >= kLongestBeat) gap /= 2;
        folded.push_back(gap);
    }
    if (folded.size() < 4) return 0;
    std::vector<int> bins(static_cast<size_t>((kLongestBeat - kShortestBeat) / kBin) + 1, 0);
    for (double g : folded) ++bins[static_cast<size_t>((g - kShortestBeat) / kBin)];
    const size_t peak = static_cast<size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    const double centre = kShortestBeat + (peak + 0.5) * kBin;
    double sum = 0;
    int count = 0;
    for (double g : folded)
        if (std::abs(g - centre) <= kBin) {
            sum += g;
            ++count;
        }
    return static_cast<int>(std::lround(60.0 / (sum / count)));
}

// The spectral centroid (Hz) of the 2048 samples from `seconds`: bright sounds high, dull ones low.
double CentroidAt(const DecodedAudio& audio, double seconds, aubio_fft_t* fft, fvec_t* frame,
                  cvec_t* spectrum) {
    const size_t size = frame->length;
    const auto from = static_cast<size_t>(seconds * audio.sampleRate);
    for (size_t i = 0; i < size; ++i) {
        const float hann = 0.5f - 0.5f * std::cos(2.0f * static_cast<float>(M_PI) * i / (size - 1));
        frame->data[i] = from + i < audio.mono.size() ? audio.mono[from + i] * hann : 0.0f;
    }
    aubio_fft_do(fft, frame, spectrum);
    double weighted = 0, total = 0;
    for (uint_t k = 0; k < spectrum->length; ++k) {
        weighted += k * spectrum->norm[k];
        total += spectrum->norm[k];
    }
    return total > 0 ? weighted / total * audio.sampleRate / size : 0;
}

// Gives each onset a pitch-like height (its centroid in Hz) from its spectral centroid, so the chart's lanes
// follow the music. When the onsets all sound alike (a click track, one drum), they stay unpitched and the
// chart walks across the lanes instead.
void PitchOnsetsByTimbre(const DecodedAudio& audio, std::vector<Onset>& onsets) {
    const uint_t size = 2048;
    aubio_fft_t* fft = new_aubio_fft(size);
    fvec_t* frame = new_fvec(size);
    cvec_t* spectrum = new_cvec(size);
    std::vector<double> centroids;
    for (const Onset& o : onsets) centroids.push_back(CentroidAt(audio, o.seconds, fft, frame, spectrum));
    del_aubio_fft(fft);
    del_fvec(frame);
    del_cvec(spectrum);
    if (centroids.empty()) return;
    const auto [low, high] = std::minmax_element(centroids.begin(), centroids.end());
    if (*low <= 0 || *high / *low < 1.05) return;
    // Only the order of the heights matters: the chart spreads them over the lanes by rank.
    for (size_t i = 0; i < onsets.size(); ++i) onsets[i].pitch = static_cast<int>(std::lround(centroids[i]));
}

// No lane is hit more than twice in a row when the notes come quickly: the third goes to the nearest
// lane that is free at its time.
void BreakLongJacks(std::vector<ChartNote>& notes) {
    constexpr double kQuick = 0.3;
    std::vector<double> freeAt(5, -1);
    int run = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        ChartNote& note = notes[i];
        const bool repeats = i > 0 && notes[i - 1].lane == note.lane &&
                             note.offsetSeconds - notes[i - 1].offsetSeconds < kQuick;
        run = repeats ? run + 1 : 1;
        if (run > 2) {
            for (int d : {1, -1, 2, -2, 3, -3, 4, -4}) {
                const int lane = note.lane + d;
                if (lane >= 0 && lane < 5 && freeAt[lane] <= note.offsetSeconds - 0.05) {
                    note.lane = lane;
                    run = 1;
                    break;
                }
            }
        }
        freeAt[note.lane] = note.offsetSeconds + (note.isLong ? note.longNoteDuration : 0);
    }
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
    std::vector<Onset> onsets = DetectOnsets(audio);
    PitchOnsetsByTimbre(audio, onsets);
    std::vector<ChartNote> notes = MakeChart(onsets, options.difficulty);
    BreakLongJacks(notes);
    const int bpm = EstimateTempo(onsets);
    std::string chart = ChartText(id, bpm, notes);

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
    std::fprintf(stderr, "riffline-content: imported '%s' as %s in %s: %zu notes over %.1f s at about %d BPM\n",
                 options.title.c_str(), id.c_str(), options.worldId.c_str(), notes.size(), audioSeconds, bpm);
    return 0;
}

}  // namespace content
