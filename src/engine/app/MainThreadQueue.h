// Work posted from worker threads (network completions, loads) to run on the main thread.
// The runtime drains the queue at the start of each frame, before any Update.
#pragma once

#include <functional>

namespace engine {

class MainThreadQueue {
public:
    // Thread-safe. The function runs on the main thread during the next frame.
    static void Post(std::function<void()> work);
    // Runs everything posted so far; returns how many ran. Main thread only.
    static int Drain();
    static bool HasPending();
};

}  // namespace engine
