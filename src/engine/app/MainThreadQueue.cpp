#include "engine/app/MainThreadQueue.h"

#include <mutex>
#include <vector>

#include "engine/app/Log.h"
#include "engine/runtime/FrameGuard.h"

namespace engine {
namespace {

struct QueueState {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;
};

QueueState& State() {
    static QueueState state;
    return state;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> work) {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    s.pending.push_back(std::move(work));
}

bool MainThreadQueue::HasPending() {
    QueueState& s = State();
    std::lock_guard lock(s.mutex);
    return !s.pending.empty();
}

int MainThreadQueue::Drain() {
    QueueState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (s.pending.empty()) return 0;
        s.running.swap(s.pending);
    }
    int count = 0;
    for (auto& work : s.running) {
        GuardedCall("A main-thread completion", work);
        ++count;
    }
    s.running.clear();
    return count;
}

}  // namespace engine
