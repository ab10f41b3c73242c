// Runs every tween and sequence once per frame, after the updates. Internal to the engine: game code
// uses the functions of Tween.h and Sequence.h. Tweens live in recycled slots named by index and
// generation, so a frame of running tweens allocates nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenDriver.h"

namespace engine::tween {

class TweenRunner : public RuntimeService {
public:
    TweenRunner();
    ~TweenRunner() override;

    // The runner of the current runtime, or null when there is none (or no tween was ever made).
    static TweenRunner* Find();
    static TweenRunner& Get();

    detail::TweenId AddTween(Ref<Object> target, std::unique_ptr<detail::TweenDriver> driver,
                             float durationSeconds);
    detail::TweenId AddSequence(Ref<Object> target);

    bool IsActive(detail::TweenId id) const;
    void Kill(detail::TweenId id);
    void Complete(detail::TweenId id);
    int KillTweensOf(const Object* target);
    int activeCount() const;

    void SetEase(detail::TweenId id, Ease ease);
    void SetDelay(detail::TweenId id, float delaySeconds);
    void SetLoops(detail::TweenId id, int count, LoopType type);
    void SetOnComplete(detail::TweenId id, std::function<void()> callback);

    enum class Placement { Append, Join, Insert };
    void AddToSequence(detail::TweenId sequence, Placement placement, double atSeconds,
                       detail::TweenId child);
    void AddInterval(detail::TweenId sequence, double seconds);
    // atSeconds < 0: at the end of the timeline so far.
    void AddCallback(detail::TweenId sequence, double atSeconds, std::function<void()> callback);
    double SequenceDuration(detail::TweenId sequence) const;

    void AfterUpdate() override;

private:
    static constexpr uint32_t NO_PARENT = UINT32_MAX;
    enum class State : uint8_t { Free, Running, Dead };

    struct Item {
        double atSeconds;
        detail::TweenId child;           // a tween or sequence, or none for a callback
        std::function<void()> callback;  // run once when the timeline reaches atSeconds
        bool fired = false;
    };

    struct Slot {
        uint32_t generation = 1;
        State state = State::Free;
        bool isSequence = false;
        bool hasTarget = false;
        bool started = false;  // the delay has passed and the start value was read
        bool locked = false;   // has been advanced at least once: a sequence no longer takes items
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        int loops = 1;
        uint32_t parent = NO_PARENT;
        int64_t createdFrame = 0;
        double durationSeconds = 0;  // one loop of a tween; the whole timeline of a sequence
        double delaySeconds = 0;
        double elapsedSeconds = 0;    // since the first frame, delay included (top-level only)
        double lastStartSeconds = 0;  // where a Join places its tween
        Ref<Object> target;
        std::unique_ptr<detail::TweenDriver> driver;
        std::function<void()> onComplete;
        std::vector<Item> items;  // sorted by time; insertion order among equal times
    };

    // Keeps recycling of slots until no caller up the stack can still be walking them.
    class WalkScope {
    public:
        explicit WalkScope(TweenRunner& runner) : runner_(runner) { ++runner_.walkDepth_; }
        ~WalkScope();
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        TweenRunner& runner_;
    };

    Slot* Resolve(detail::TweenId id);
    const Slot* Resolve(detail::TweenId id) const;
    bool Alive(uint32_t index, uint32_t generation) const;
    detail::TweenId Allocate(Ref<Object> target);
    double Span(const Slot& s) const;
    // Brings the slot to `localSeconds` after its first frame (delay included); may complete it.
    void Advance(uint32_t index, double localSeconds);
    void AdvanceSequence(uint32_t index, double timelineSeconds);
    void Finish(uint32_t index);
    void KillSlot(uint32_t index);
    void Recycle(uint32_t index);
    void FlushRecycled();
    static void RunCallback(const std::function<void()>& callback);

    std::deque<Slot> slots_;  // a deque keeps slots in place while callbacks add tweens
    std::vector<uint32_t> freeSlots_;
    std::vector<detail::TweenId> roots_;  // top-level tweens and sequences, in creation order
    std::vector<uint32_t> toRecycle_;     // ended while a walk was under way
    int walkDepth_ = 0;
    int activeCount_ = 0;
};

}  // namespace engine::tween
