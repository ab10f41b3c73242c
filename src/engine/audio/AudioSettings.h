// The audio clock and the output format, for game code. dspTime is the clock the play is timed by; input
// events carry platform time, which DspTimeAt converts to the audio clock at that instant.
#pragma once

namespace engine {

class AudioSettings {
public:
    // Seconds on the audio clock: frames handed to the device ÷ sample rate, extrapolated smoothly between
    // callbacks; never decreasing and never ahead of the next callback.
    static double dspTime();
    // What dspTime read (or would have read) at platform time `platformSeconds` — for example an input
    // event's time. Consistent with dspTime: DspTimeAt(device now) equals the extrapolated value.
    static double DspTimeAt(double platformSeconds);
    // The device's buffer size in frames and number of buffers.
    static void GetDSPBufferSize(int& bufferLength, int& numBuffers);
    static int outputSampleRate();
};

}  // namespace engine
