// The desktop audio output through the sound server itself (PulseAudio, or PipeWire's PulseAudio
// server): a float stereo playback stream fed from the mixer on libpulse's own thread, and the audio
// clock driven by the server's reports of the frame it is playing rather than by when it asks for data.
//
//   auto device = std::make_unique<engine::PulseAudioDevice>();
//   if (!engine::AudioSystem::Get().SetDevice(std::move(device))) { /* no server: use SdlAudioDevice */ }
//
// Every REPORT_INTERVAL_SECONDS the device asks the server for the stream's timing (the bytes the sink
// has taken, its latency, the server's time of both); the frame heard then is the frames taken less
// those still queued before the speaker, stamped on the platform clock (SdlClock). The clock fits its
// line through those reports (AudioClock::Mode::REPORTED), so the output latency is the server's own
// measure and needs no setting. The mixer numbers frames as they are written, which are the stream's
// frames, so voices scheduled on the clock start on the frame the clock names.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/audio/AudioDevice.h"

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace engine {

struct PulseAudioSettings {
    int sampleRate = 48000;
    // Frames the server asks for at a time; the server keeps numBuffers of them ahead of the speaker.
    int bufferFrames = 512;
    int numBuffers = 2;
    // The server to connect to; empty: the user's default (PULSE_SERVER, the session's socket).
    std::string server;
    // How long Open waits for the server to answer before giving up.
    double connectTimeoutSeconds = 2;
};

class PulseAudioDevice : public AudioDevice {
public:
    static constexpr double REPORT_INTERVAL_SECONDS = 0.01;

    explicit PulseAudioDevice(PulseAudioSettings settings = {});
    ~PulseAudioDevice() override;
    PulseAudioDevice(const PulseAudioDevice&) = delete;
    PulseAudioDevice& operator=(const PulseAudioDevice&) = delete;

    std::string Name() const override;
    // False with a logged reason when no server answers (none running, no socket) or it refuses the
    // stream; a server is never started for it.
    bool Open(AudioMixer& mixer) override;
    void Close() override;
    double Now() const override;

    bool isOpen() const { return stream_ != nullptr; }
    // The server's name and version ("pulseaudio 16.1", "PulseAudio (on PipeWire 0.3.65)"), and the sink
    // the stream plays on; empty before Open.
    const std::string& serverName() const { return serverName_; }
    const std::string& sinkName() const { return sinkName_; }
    // Frames written to the server, write requests served, reports taken and underruns (any thread).
    int64_t framesWritten() const { return framesWritten_.load(); }
    int64_t writeRequests() const { return writeRequests_.load(); }
    int64_t reportCount() const { return reports_.load(); }
    int64_t underrunCount() const { return underruns_.load(); }

private:
    bool Connect();
    bool CreateStream();
    // Waits on the mainloop (locked) until `done` says so or the connection timeout passes.
    template <typename Done>
    bool WaitFor(Done done);
    void FreeAll();
    // On libpulse's thread: fills `bytes` of the stream from the mixer.
    void Write(size_t bytes);
    // On libpulse's thread: asks for the stream's timing (one request at a time), and hands the answer
    // to the clock.
    void RequestReport();
    void TakeReport();

    PulseAudioSettings settings_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    pa_operation* pendingReport_ = nullptr;
    std::string serverName_;
    std::string sinkName_;
    // Set on libpulse's thread: the next report starts the clock's line again (a stop, an underrun).
    bool restartLine_ = true;
    bool wasPlaying_ = false;
    std::atomic<int64_t> framesWritten_{0};
    std::atomic<int64_t> writeRequests_{0};
    std::atomic<int64_t> reports_{0};
    std::atomic<int64_t> underruns_{0};
};

}  // namespace engine
