// A fixed set of threads running the service's request handlers (database work), apart from the
// threads that move bytes. The queue is bounded: when it is full a request is refused at once rather
// than waiting behind work the service cannot finish in time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace riffline::server::http {

class WorkerPool {
public:
    WorkerPool(int threads, std::size_t queueLimit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `task`; false (and the task is dropped) when `queueLimit` tasks are already waiting.
    bool TrySubmit(std::function<void()> task);
    // Runs what is queued, then ends the threads.
    void Stop();

private:
    void Work();

    const std::size_t limit;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace riffline::server::http
