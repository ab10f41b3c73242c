#include "MusicRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr int GUITAR_LEFT = 0, GUITAR_RIGHT = 1, BASS = 2, LEAD = 3, DRUMS = 9;

struct Event {
    long frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

void Quiet(int, const char*, void*) {}

}  // namespace

MusicRenderer::MusicRenderer() = default;

MusicRenderer::~MusicRenderer() {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool MusicRenderer::Open(const std::string& soundfontPath, std::string* error) {
    fluid_set_log_function(FLUID_WARN, Quiet, nullptr);
    fluid_set_log_function(FLUID_INFO, Quiet, nullptr);
    fluid_set_log_function(FLUID_DBG, Quiet, nullptr);
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", 48000);
    fluid_settings_setnum(settings_, "synth.gain", 0.5);
    fluid_settings_setint(settings_, "synth.polyphony", 256);
    fluid_settings_setint(settings_, "synth.reverb.active", 1);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, soundfontPath.c_str(), 1) == FLUID_FAILED) {
        if (error) *error = "cannot load the soundfont " + soundfontPath;
        return false;
    }
    fluid_synth_set_reverb_group_roomsize(synth_, -1, 0.35);
    fluid_synth_set_reverb_group_level(synth_, -1, 0.25);
    return true;
}

Pcm MusicRenderer::Render(const Score& score, double tailSeconds) {
    Pcm pcm;
    const int rate = pcm.sampleRate;
    fluid_synth_system_reset(synth_);
    fluid_synth_program_change(synth_, GUITAR_LEFT, score.guitarProgram);
    fluid_synth_program_change(synth_, GUITAR_RIGHT, score.guitarProgram);
    fluid_synth_program_change(synth_, BASS, score.bassProgram);
    fluid_synth_program_change(synth_, LEAD, score.leadProgram);
    fluid_synth_cc(synth_, GUITAR_LEFT, 10, 18);
    fluid_synth_cc(synth_, GUITAR_RIGHT, 10, 110);
    fluid_synth_cc(synth_, BASS, 10, 64);
    fluid_synth_cc(synth_, LEAD, 10, 72);
    fluid_synth_cc(synth_, LEAD, 91, 70);  // a little more room on the lead
    fluid_synth_cc(synth_, GUITAR_LEFT, 91, 20);
    fluid_synth_cc(synth_, GUITAR_RIGHT, 91, 20);
    fluid_synth_cc(synth_, BASS, 7, 118);
    fluid_synth_cc(synth_, LEAD, 7, 100);
    // The right guitar is tuned a few cents apart so the double-tracked pair sounds wide, not phased.
    fluid_synth_pitch_bend(synth_, GUITAR_RIGHT, 8192 + 90);

    std::vector<Event> events;
    auto add = [&](double start, double length, int channel, int key, int velocity, double delay = 0) {
        long on = std::lround((start + delay) * rate);
        long off = std::max(on + 1, std::lround((start + length) * rate));
        events.push_back({on, true, channel, key, velocity});
        events.push_back({off, false, channel, key, 0});
    };
    for (const ScoreNote& n : score.notes) {
        switch (n.part) {
            case Part::DRUMS:
                add(n.startSeconds, 0.1, DRUMS, n.key, n.velocity);
                break;
            case Part::BASS:
                add(n.startSeconds, n.lengthSeconds, BASS, n.key, std::min(127, n.velocity + 8));
                break;
            case Part::LEAD:
                add(n.startSeconds, n.lengthSeconds, LEAD, n.key, n.velocity);
                break;
            case Part::GUITAR:
                for (int channel : {GUITAR_LEFT, GUITAR_RIGHT}) {
                    // The second guitar lags by a few milliseconds, as a second take would.
                    double delay = channel == GUITAR_RIGHT ? 0.006 : 0;
                    int velocity = n.muted ? n.velocity - 10 : n.velocity;
                    add(n.startSeconds, n.lengthSeconds, channel, n.key, velocity, delay);
                    if (n.chord) {
                        add(n.startSeconds, n.lengthSeconds, channel, n.key + 7, velocity - 8, delay);
                        add(n.startSeconds, n.lengthSeconds, channel, n.key + 12, velocity - 16, delay);
                    }
                }
                break;
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return !a.on && b.on;  // release before retriggering the same key
    });

    const long total = std::lround((score.lengthSeconds + tailSeconds) * rate);
    pcm.interleaved.assign(static_cast<size_t>(total) * 2, 0.0f);
    std::vector<float> left(4096), right(4096);
    long frame = 0;
    size_t next = 0;
    while (frame < total) {
        while (next < events.size() && events[next].frame <= frame) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(synth_, e.channel, e.key, std::clamp(e.velocity, 1, 127));
            else
                fluid_synth_noteoff(synth_, e.channel, e.key);
        }
        long until = next < events.size() ? std::min(events[next].frame, total) : total;
        int count = static_cast<int>(std::min<long>(until - frame, 4096));
        if (count <= 0) count = 1;
        fluid_synth_write_float(synth_, count, left.data(), 0, 1, right.data(), 0, 1);
        for (int i = 0; i < count && frame + i < total; ++i) {
            pcm.interleaved[2 * (frame + i)] = left[i];
            pcm.interleaved[2 * (frame + i) + 1] = right[i];
        }
        frame += count;
    }
    fluid_synth_all_sounds_off(synth_, -1);

    // Peak-normalise, then a gentle saturation so the mix stays loud without clipping.
    float peak = 1e-6f;
    for (float s : pcm.interleaved) peak = std::max(peak, std::fabs(s));
    const float gain = 1.3f / peak;
    const float norm = 0.92f / std::tanh(1.3f);
    for (float& s : pcm.interleaved) s = std::tanh(s * gain) * norm;
    return pcm;
}

Pcm Excerpt(const Pcm& pcm, double startSeconds, double seconds) {
    Pcm out;
    out.sampleRate = pcm.sampleRate;
    long frames = static_cast<long>(pcm.interleaved.size() / 2);
    long start = std::clamp(std::lround(startSeconds * pcm.sampleRate), 0L, frames);
    long count = std::min(frames - start, std::lround(seconds * pcm.sampleRate));
    out.interleaved.assign(pcm.interleaved.begin() + 2 * start, pcm.interleaved.begin() + 2 * (start + count));
    const long fadeIn = pcm.sampleRate / 20, fadeOut = pcm.sampleRate * 3 / 2;
    for (long i = 0; i < count; ++i) {
        float g = 1;
        if (i < fadeIn) g = static_cast<float>(i) / fadeIn;
        if (count - i < fadeOut) g = std::min(g, static_cast<float>(count - i) / fadeOut);
        out.interleaved[2 * i] *= g;
        out.interleaved[2 * i + 1] *= g;
    }
    return out;
}

}  // namespace content
