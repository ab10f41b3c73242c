// Routines: C++20 coroutines that run across frames on the frame clock.
//   engine::Routine Blink(float d) { co_await engine::WaitForSeconds(d); Show(); }
//   StartRoutine(this, Blink(0.5f));
// A routine runs at once up to its first co_await and is then resumed by the scheduler after the
// frame's updates. It stops when its component is destroyed or its object deactivated.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Component;

class Routine {
public:
    struct promise_type {
        double wakeTime = 0;          // resume at the first frame whose game time reaches this
        int64_t wakeFrame = 0;        // or at this frame number
        std::function<bool()> until;  // or once this returns true
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Waits the given seconds of game time (the frame clock).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the condition holds; checked once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

using RoutineId = uint64_t;

// Starts `routine` owned by `owner`; returns an id for StopRoutine (0 when it finished at once).
RoutineId StartRoutine(Component* owner, Routine routine);
void StopRoutine(RoutineId id);
void StopAllRoutines(Component* owner);

}  // namespace engine
