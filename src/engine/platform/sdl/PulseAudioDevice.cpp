/*
 * Plays the mixer through a PulseAudio server and feeds the audio clock with the position the
 * listener actually hears. Open connects a context, creates the stream and arms a repeating timer;
 * after that the work happens in callbacks on the mainloop thread, where Write renders what the
 * server asks for and RequestReport leads to TakeReport. Those callbacks run with the mainloop
 * lock held, so other threads take that lock before touching the stream or context. A failed Open
 * releases whatever was built through FreeAll, the same path Close uses.
 */
#include "engine/platform/sdl/PulseAudioDevice.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/app/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/platform/sdl/SdlClock.h"

namespace engine {

namespace {

constexpr int CHANNELS = 2;
constexpr size_t BYTES_PER_FRAME = CHANNELS * sizeof(float);
constexpr int64_t NS_PER_SECOND = 1000000000;

int64_t RealtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int64_t>(t.tv_sec) * NS_PER_SECOND + t.tv_nsec;
}

// The platform time of a system-clock instant (the server stamps its timing with the system clock). The
// two clocks are read back to back a few times and the tightest pair kept, so a preemption between two
// reads does not move the offset.
double PlatformTimeOf(const timeval& systemTime) {
    int64_t bestGap = INT64_MAX, offsetNs = 0;
    for (int i = 0; i < 3; ++i) {
        const double before = SdlClock::Now();
        const int64_t real = RealtimeNs();
        const double after = SdlClock::Now();
        const auto gap = static_cast<int64_t>((after - before) * 1e9);
        if (gap < bestGap) {
            bestGap = gap;
            // The system clock was read somewhere between the two platform reads, so pairing it
            // with their midpoint limits the error to half the gap.
            offsetNs = real - static_cast<int64_t>((before + after) * 0.5e9);
        }
    }
    const int64_t stampNs = static_cast<int64_t>(systemTime.tv_sec) * NS_PER_SECOND +
                            static_cast<int64_t>(systemTime.tv_usec) * 1000;
    // With the system clock at 1000 s when the platform clock shows 4 s, the offset is 996 s and a
    // stamp of 999.9 s becomes 3.9 s. The subtraction is done in integer nanoseconds because
    // present-day system times in nanoseconds exceed what a double holds exactly.
    return static_cast<double>(stampNs - offsetNs) * 1e-9;
}

// A deadline on the mainloop for WaitFor: sets its flag and wakes the waiting thread.
struct Deadline {
    pa_threaded_mainloop* mainloop;
    bool passed = false;
};

// The context is null when Connect failed before creating one.
std::string ContextError(pa_context* context) {
    return context ? pa_strerror(pa_context_errno(context)) : "no context";
}

}  // namespace

// These are the requested figures; CreateStream replaces them with what the server grants.
PulseAudioDevice::PulseAudioDevice(PulseAudioSettings settings) : settings_(std::move(settings)) {
    SetFormat(settings_.sampleRate, settings_.bufferFrames, settings_.numBuffers);
}

PulseAudioDevice::~PulseAudioDevice() {
    Close();
}

std::string PulseAudioDevice::Name() const {
    return serverName_.empty() ? "PulseAudio" : "PulseAudio (" + serverName_ + ")";
}

// Same clock as the times PlatformTimeOf returns, so reports and callers can be compared directly.
double PulseAudioDevice::Now() const {
    return SdlClock::Now();
}

// Call with the mainloop lock held and from outside the mainloop thread. The wait releases the
// lock while it sleeps, which lets callbacks run and signal; since a signal may come from an
// unrelated change, the condition is tested again after each wake.
template <typename Done>
bool PulseAudioDevice::WaitFor(Done done) {
    Deadline deadline{mainloop_};
    const auto usec = static_cast<pa_usec_t>(settings_.connectTimeoutSeconds * 1e6);
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + usec,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* d = static_cast<Deadline*>(data);
            d->passed = true;
            pa_threaded_mainloop_signal(d->mainloop, 0);
        },
        &deadline);
    while (!done() && !deadline.passed) pa_threaded_mainloop_wait(mainloop_);
    // The timer's callback writes to the local deadline, so it must be gone before this function
    // returns.
    if (timer) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer);
    return done();
}

// On failure the objects made so far stay in the members, for Open to read the error from and then
// free.
bool PulseAudioDevice::Connect() {
    mainloop_ = pa_threaded_mainloop_new();
    if (!mainloop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Riffline");
    if (!context_) return false;
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* self) {
            pa_threaded_mainloop_signal(static_cast<PulseAudioDevice*>(self)->mainloop_, 0);
        },
        this);
    // Never starts a server of its own: without one, the platform plays through SDL instead.
    if (pa_context_connect(context_, settings_.server.empty() ? nullptr : settings_.server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // Up to here no mainloop thread existed, so the setup above needed no lock; from here on it
    // does.
    if (pa_threaded_mainloop_start(mainloop_) < 0) return false;
    pa_threaded_mainloop_lock(mainloop_);
    // The wait also ends on a failed or terminated context, so a refused connection need not use
    // up the whole timeout. The second test tells success from failure.
    const bool ready = WaitFor([this] {
                           const pa_context_state_t s = pa_context_get_state(context_);
                           return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                       }) &&
                       pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (ready) {
        // The server's name for the log; the answer comes on the mainloop.
        bool answered = false;
        struct Query {
            PulseAudioDevice* self;
            bool* answered;
        } query{this, &answered};
        pa_operation* op = pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* q = static_cast<Query*>(data);
                if (info) q->self->serverName_ = std::string(info->server_name) + " " + info->server_version;
                *q->answered = true;
                pa_threaded_mainloop_signal(q->self->mainloop_, 0);
            },
            &query);
        if (op) {
            WaitFor([&answered] { return answered; });
            // The callback holds pointers to locals of this block, so an unanswered query is
            // cancelled before they go out of scope.
            if (!answered) pa_operation_cancel(op);
            pa_operation_unref(op);
        }
    }
    pa_threaded_mainloop_unlock(mainloop_);
    // A missing server name does not count as a failure.
    return ready;
}

// Runs with the mainloop lock held, as WaitFor requires.
bool PulseAudioDevice::CreateStream() {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(settings_.sampleRate), CHANNELS};
    stream_ = pa_stream_new(context_, "Riffline", &format, nullptr);
    if (!stream_) return false;
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream*, void* self) {
            pa_threaded_mainloop_signal(static_cast<PulseAudioDevice*>(self)->mainloop_, 0);
        },
        this);
    pa_stream_set_write_callback(
        stream_,
        [](pa_stream*, size_t bytes, void* self) { static_cast<PulseAudioDevice*>(self)->Write(bytes); },
        this);
    pa_stream_set_underflow_callback(
        stream_,
        [](pa_stream*, void* data) {
            auto* self = static_cast<PulseAudioDevice*>(data);
            self->underruns_.fetch_add(1, std::memory_order_relaxed);
            // Silence breaks the steady advance of the stream, so the next report must start a new
            // line rather than extend the old one.
            self->restartLine_ = true;
        },
        this);
    pa_buffer_attr attr{};
    // 256 frames of 8 bytes make requests of 2048 bytes, and with 4 buffers a target queue of
    // 8192. The fields set to -1 leave the choice to the server.
    const auto bufferBytes =
        static_cast<uint32_t>(std::clamp(settings_.bufferFrames, 64, 8192) * BYTES_PER_FRAME);
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = bufferBytes * static_cast<uint32_t>(std::max(settings_.numBuffers, 2));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = bufferBytes;
    attr.fragsize = static_cast<uint32_t>(-1);
    // The latency asked for is the whole way to the speaker (the sink's buffer included), not only the
    // stream's queue. No automatic timing updates: the device asks for its own reports.
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        return false;
    const bool ready = WaitFor([this] {
                           const pa_stream_state_t s = pa_stream_get_state(stream_);
                           return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
                       }) &&
                       pa_stream_get_state(stream_) == PA_STREAM_READY;
    if (!ready) return false;
    if (const char* sink = pa_stream_get_device_name(stream_)) sinkName_ = sink;
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) {
        const int frames = static_cast<int>(granted->minreq / BYTES_PER_FRAME);
        // The server may grant other sizes than those asked for: minreq 4096 and tlength 16384
        // become 512 frames and 4 buffers. A positive frame count also keeps the division by
        // minreq from being by zero.
        if (frames > 0)
            SetFormat(settings_.sampleRate, frames,
                      std::max(1, static_cast<int>(granted->tlength / granted->minreq)));
    }
    // A time event fires once, so the callback rearms it after each request.
    timer_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(REPORT_INTERVAL_SECONDS * 1e6),
        [](pa_mainloop_api*, pa_time_event* timer, const timeval*, void* data) {
            auto* self = static_cast<PulseAudioDevice*>(data);
            self->RequestReport();
            pa_context_rttime_restart(
                self->context_, timer,
                pa_rtclock_now() + static_cast<pa_usec_t>(REPORT_INTERVAL_SECONDS * 1e6));
        },
        this);
    return timer_ != nullptr;
}

bool PulseAudioDevice::Open(AudioMixer& mixer) {
    // Reopening starts from a closed device, with no mainloop thread running while the state below
    // is reset.
    Close();
    SdlClock::Now();  // fixes the clock's epoch before the first report
    SetFormat(settings_.sampleRate, settings_.bufferFrames, settings_.numBuffers);
    clock().Reset();
    clock().SetMode(AudioClock::Mode::REPORTED);
    restartLine_ = true;
    wasPlaying_ = false;
    framesWritten_.store(0);
    writeRequests_.store(0);
    reports_.store(0);
    underruns_.store(0);
    mixer.SetOutputSampleRate(settings_.sampleRate);
    // Set before the stream exists, since the server can ask for frames while CreateStream is
    // still waiting. The device holds this pointer until FreeAll clears it.
    mixer_ = &mixer;

    if (!Connect()) {
        Log::Info("No PulseAudio server to play through (" + ContextError(context_) + ")");
        FreeAll();
        return false;
    }
    pa_threaded_mainloop_lock(mainloop_);
    const bool streaming = CreateStream();
    // Read under the lock and before FreeAll drops the context that holds the error.
    const std::string error = ContextError(context_);
    pa_threaded_mainloop_unlock(mainloop_);
    if (!streaming) {
        Log::Warning("The PulseAudio server refused the playback stream (" + error + ")");
        FreeAll();
        return false;
    }
    char line[320];
    std::snprintf(line, sizeof line,
                  "Buffer length: %d frames, %d buffers (%.2f ms each) at %d Hz, float stereo, PulseAudio "
                  "server %s, sink %s (asked for %d frames); the clock follows the server's played position",
                  bufferFrames(), numBuffers(), 1000.0 * bufferFrames() / sampleRate(), sampleRate(),
                  serverName_.c_str(), sinkName_.c_str(), settings_.bufferFrames);
    Log::Info(line);
    return true;
}

// Handles a partly built device as well as a running one. Timer, pending report and stream go
// before the context they depend on, and the mainloop goes last.
void PulseAudioDevice::FreeAll() {
    if (mainloop_) {
        pa_threaded_mainloop_lock(mainloop_);
        if (timer_) pa_threaded_mainloop_get_api(mainloop_)->time_free(timer_);
        if (pendingReport_) {
            pa_operation_cancel(pendingReport_);
            pa_operation_unref(pendingReport_);
        }
        if (stream_) {
            // Disconnecting changes the stream's state, which would otherwise call back into a
            // device being taken apart.
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(mainloop_);
        // Stopping waits for the mainloop thread to end, and that thread needs the lock to finish,
        // so the lock is released first.
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
    } else if (context_) {
        pa_context_unref(context_);
    }
    // Cleared pointers make a second call harmless, as when the destructor follows an explicit
    // Close.
    timer_ = nullptr;
    pendingReport_ = nullptr;
    stream_ = nullptr;
    context_ = nullptr;
    mainloop_ = nullptr;
    mixer_ = nullptr;
}

void PulseAudioDevice::Close() {
    // Noted now because FreeAll clears stream_. The underrun count is read afterwards, when the
    // mainloop thread has stopped and can no longer raise it.
    const bool wasOpen = stream_ != nullptr;
    FreeAll();
    if (wasOpen && underruns_.load() > 0)
        Log::Info("The sound server ran out of frames " + std::to_string(underruns_.load()) + " times");
}

// Runs on the mainloop thread. One request may take several passes, since the server's buffer can
// be smaller than the space asked for.
void PulseAudioDevice::Write(size_t bytes) {
    writeRequests_.fetch_add(1, std::memory_order_relaxed);
    while (bytes >= BYTES_PER_FRAME) {
        void* data = nullptr;
        size_t granted = bytes;
        if (pa_stream_begin_write(stream_, &data, &granted) < 0 || !data) return;
        // The region offered can also be larger than the request. The result is cut to whole
        // frames: 4100 bytes become 4096, or 512 frames, and the 4 left over end the loop.
        granted = std::min(granted, bytes);
        granted -= granted % BYTES_PER_FRAME;
        if (granted == 0) {
            // A region obtained from begin_write has to be written or cancelled.
            pa_stream_cancel_write(stream_);
            return;
        }
        const auto frames = static_cast<int>(granted / BYTES_PER_FRAME);
        Render(static_cast<float*>(data), frames, SdlClock::Now());
        // The frames follow the ones before: the stream's frame index is the mixer's frame number.
        if (pa_stream_write(stream_, data, granted, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        framesWritten_.fetch_add(frames, std::memory_order_relaxed);
        bytes -= granted;
    }
}

void PulseAudioDevice::RequestReport() {
    if (pendingReport_) {
        // The last request has not been answered: a busy server gets no second one meanwhile.
        if (pa_operation_get_state(pendingReport_) == PA_OPERATION_RUNNING) return;
        // A finished operation still holds a reference, released before the pointer is
        // overwritten.
        pa_operation_unref(pendingReport_);
    }
    pendingReport_ = pa_stream_update_timing_info(
        stream_,
        [](pa_stream*, int success, void* self) {
            if (success) static_cast<PulseAudioDevice*>(self)->TakeReport();
        },
        this);
}

void PulseAudioDevice::TakeReport() {
    const pa_timing_info* info = pa_stream_get_timing_info(stream_);
    // Without a valid read index there is no position to report, so the clock keeps its earlier
    // reports.
    if (!info || info->read_index_corrupt) return;
    const double rate = sampleRate();
    const double taken = static_cast<double>(info->read_index) / BYTES_PER_FRAME;
    const double queued = static_cast<double>(info->sink_usec) * rate / 1e6;
    const double sinceUnderrun = static_cast<double>(info->since_underrun) / BYTES_PER_FRAME;
    // The frames the sink took but has not yet played are still before the speaker; since an underrun
    // began, the sink has been queueing silence behind them, and after one ended the stream's frames queue
    // behind that silence. Either way, what is heard lies on the stream's own frames.
    const double ahead =
        info->playing ? std::min(queued, sinceUnderrun) : std::max(0.0, queued - sinceUnderrun);
    // At 48000 Hz, 384000 bytes read are 48000 frames, and 20000 microseconds in the sink are 960.
    // In steady play 47040 have been heard; only 240 frames after an underrun, 47760. If playback
    // stopped 700 frames ago, 260 are still ahead, giving 47740.
    const double heard = std::max(0.0, taken - ahead);
    const bool playing = info->playing != 0;
    // Until the stream plays there is nothing to follow; its first report after a stop starts the line.
    if (playing) {
        // The position belongs to the instant the server stamped, not to the moment the answer
        // arrived. The last argument is true only when this report continues unbroken play from
        // the one before.
        clock().OnReport(PlatformTimeOf(info->timestamp), heard, !restartLine_ && wasPlaying_);
        restartLine_ = false;
        reports_.fetch_add(1, std::memory_order_relaxed);
    }
    // Stored for stopped reports too, so that the next playing one begins a new line.
    wasPlaying_ = playing;
}

}  // namespace engine
