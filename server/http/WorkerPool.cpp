#include "server/http/WorkerPool.h"

#include <algorithm>

namespace riffline::server::http {

WorkerPool::WorkerPool(int threadCount, std::size_t queueLimit)
    : limit(std::max<std::size_t>(1, queueLimit)) {
    for (int i = 0; i < std::max(1, threadCount); ++i) threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    Stop();
}

bool WorkerPool::TrySubmit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        if (stopping || queue.size() >= limit) return false;
        queue.push_back(std::move(task));
    }
    ready.notify_one();
    return true;
}

void WorkerPool::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    ready.notify_all();
    for (auto& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    threads.clear();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            task = std::move(queue.front());
            queue.pop_front();
        }
        task();
    }
}

}  // namespace riffline::server::http
