/*
 * Runs tweens and sequences from one table of slots, addressed by index and generation. Allocate
 * lists each new tween in roots_; AfterUpdate adds the frame's time to the roots and calls
 * Advance, which goes down through AdvanceSequence into child tweens. A tween ends through Finish
 * or KillSlot, which raise the generation so old handles stop resolving, and then Recycle.
 * Setters, getters and callbacks may kill or create tweens in the middle of this, so slots are not
 * reused while a walk is open, and Alive is checked again after calling out.
 */
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "engine/app/Log.h"
#include "engine/runtime/Runtime.h"

namespace engine::tween {

using detail::TweenId;

TweenRunner::TweenRunner() {
    // Enough for a busy screen; creating more grows the lists, running them never does.
    freeSlots_.reserve(256);
    roots_.reserve(256);
    toRecycle_.reserve(64);
}

TweenRunner::~TweenRunner() = default;

TweenRunner* TweenRunner::Find() {
    return Runtime::HasCurrent() ? Runtime::Current().FindService<TweenRunner>() : nullptr;
}

TweenRunner& TweenRunner::Get() {
    return Runtime::Current().Service<TweenRunner>();
}

// Walks nest, as when a callback completes another tween. Only the outermost frees the queued
// slots, as outer calls may still hold references to them. Being a destructor, it also runs on
// early returns and exceptions.
TweenRunner::WalkScope::~WalkScope() {
    if (--runner_.walkDepth_ == 0) runner_.FlushRecycled();
}

// An id goes stale when its slot is reused: an old {3, 1} meets generation 2 in slot 3 and gives
// null.
TweenRunner::Slot* TweenRunner::Resolve(TweenId id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.generation == id.generation && s.state == State::Running ? &s : nullptr;
}

const TweenRunner::Slot* TweenRunner::Resolve(TweenId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation && s.state == State::Running ? &s : nullptr;
}

// Takes an index known to be in range. Callers copy the generation before calling out, then ask
// here whether their tween is still the same running one.
bool TweenRunner::Alive(uint32_t index, uint32_t generation) const {
    const Slot& s = slots_[index];
    return s.generation == generation && s.state == State::Running;
}

bool TweenRunner::IsActive(TweenId id) const {
    return Resolve(id) != nullptr;
}

int TweenRunner::activeCount() const {
    return activeCount_;
}

TweenId TweenRunner::Allocate(Ref<Object> target) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.state = State::Running;
    s.isSequence = false;
    // Remembered so Advance can tell a tween made without a target, which runs on, from one whose
    // target has since been destroyed.
    s.hasTarget = target.Get() != nullptr;
    s.started = false;
    s.locked = false;
    s.ease = Ease::OutQuad;
    s.loopType = LoopType::Restart;
    s.loops = 1;
    s.parent = NO_PARENT;
    s.createdFrame = Runtime::Current().frameCount();
    s.durationSeconds = 0;
    s.delaySeconds = 0;
    s.elapsedSeconds = 0;
    s.lastStartSeconds = 0;
    s.target = std::move(target);
    s.driver.reset();
    s.onComplete = nullptr;
    s.items.clear();
    const TweenId id{index, s.generation};
    roots_.push_back(id);
    ++activeCount_;
    return id;
}

TweenId TweenRunner::AddTween(Ref<Object> target, std::unique_ptr<detail::TweenDriver> driver,
                              float durationSeconds) {
    const TweenId id = Allocate(std::move(target));
    Slot& s = slots_[id.index];
    s.driver = std::move(driver);
    s.durationSeconds = std::max(0.0f, durationSeconds);
    return id;
}

TweenId TweenRunner::AddSequence(Ref<Object> target) {
    const TweenId id = Allocate(std::move(target));
    slots_[id.index].isSequence = true;
    return id;
}

// Full length with delay: 0.5 s of delay and 3 loops of 2 s give 6.5 s. An endless tween, with
// loops at -1, counts as one loop.
double TweenRunner::Span(const Slot& s) const {
    return s.delaySeconds + (s.isSequence ? s.durationSeconds : s.durationSeconds * std::max(s.loops, 1));
}

void TweenRunner::SetEase(TweenId id, Ease ease) {
    if (Slot* s = Resolve(id)) s->ease = ease;
}

void TweenRunner::SetDelay(TweenId id, float delaySeconds) {
    if (Slot* s = Resolve(id)) s->delaySeconds = std::max(0.0f, delaySeconds);
}

void TweenRunner::SetLoops(TweenId id, int count, LoopType type) {
    Slot* s = Resolve(id);
    if (!s) return;
    if (s->isSequence) {
        Log::Error("A sequence cannot loop; loop the tweens inside it instead");
        return;
    }
    if (s->parent != NO_PARENT && count < 0) {
        Log::Error("A tween inside a sequence cannot loop forever; it keeps its loop count");
        return;
    }
    s->loops = count < 0 ? -1 : std::max(count, 1);
    s->loopType = type;
}

void TweenRunner::SetOnComplete(TweenId id, std::function<void()> callback) {
    if (Slot* s = Resolve(id)) s->onComplete = std::move(callback);
}

void TweenRunner::AddToSequence(TweenId sequence, Placement placement, double atSeconds, TweenId child) {
    Slot* seq = Resolve(sequence);
    Slot* item = Resolve(child);
    if (!seq || !item) return;
    if (!seq->isSequence) {
        Log::Error("Tweens can only be added to a sequence");
        return;
    }
    if (seq->locked) {
        Log::Error("A sequence takes no tweens once it has started; the tween runs on its own");
        return;
    }
    if (item->parent != NO_PARENT || item->locked || child.index == sequence.index) {
        Log::Error("A tween that has started or already belongs to a sequence cannot be added to one");
        return;
    }
    if (!item->isSequence && item->loops < 0) {
        Log::Error("A tween that loops forever would never let its sequence end; it runs one loop");
        item->loops = 1;
    }
    // Append starts at the current end. After a 2 s tween is appended to an empty sequence,
    // joining a 3 s one starts it at 0 and stretches the length to 3, so the next append starts at
    // 3.
    double start = seq->durationSeconds;
    if (placement == Placement::Join) start = seq->lastStartSeconds;
    if (placement == Placement::Insert) start = std::max(0.0, atSeconds);
    item->parent = sequence.index;
    seq->lastStartSeconds = start;
    seq->durationSeconds = std::max(seq->durationSeconds, start + Span(*item));
    // upper_bound inserts after items with an equal time, so items at the same moment run in the
    // order they were added.
    auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), start,
                                [](double at, const Item& i) { return at < i.atSeconds; });
    seq->items.insert(pos, Item{start, child, {}, false});
}

void TweenRunner::AddInterval(TweenId sequence, double seconds) {
    Slot* seq = Resolve(sequence);
    if (!seq || !seq->isSequence) return;
    if (seq->locked) {
        Log::Error("A sequence takes no intervals once it has started");
        return;
    }
    seq->durationSeconds += std::max(0.0, seconds);
}

void TweenRunner::AddCallback(TweenId sequence, double atSeconds, std::function<void()> callback) {
    Slot* seq = Resolve(sequence);
    if (!seq || !seq->isSequence || !callback) return;
    if (seq->locked) {
        Log::Error("A sequence takes no callbacks once it has started");
        return;
    }
    // Inserting past the end, say at 5 in a 3 s timeline, lengthens it to 5, so the callback is
    // reached before the sequence finishes.
    const double at = atSeconds < 0 ? seq->durationSeconds : atSeconds;
    seq->durationSeconds = std::max(seq->durationSeconds, at);
    auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), at,
                                [](double t, const Item& i) { return t < i.atSeconds; });
    seq->items.insert(pos, Item{at, {}, std::move(callback), false});
}

double TweenRunner::SequenceDuration(TweenId sequence) const {
    const Slot* seq = Resolve(sequence);
    return seq && seq->isSequence ? seq->durationSeconds : 0.0;
}

// Exceptions stop here, so a failing callback is logged and the rest of the walk carries on.
void TweenRunner::RunCallback(const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error(std::string("A tween callback failed: ") + e.what());
    } catch (...) {
        Log::Error("A tween callback failed with an unknown error");
    }
}

// Takes the total time on the tween's clock, delay included, not a step; the position is computed
// afresh from it on each call.
void TweenRunner::Advance(uint32_t index, double localSeconds) {
    Slot& s = slots_[index];
    if (s.state != State::Running) return;
    const uint32_t generation = s.generation;
    // Set before the delay test, so a sequence is closed to new items from its first advance, even
    // while it still waits.
    s.locked = true;
    if (s.hasTarget && !s.target.Get()) {
        KillSlot(index);  // the target is gone: the tween goes with it, without a word
        return;
    }
    if (localSeconds < s.delaySeconds) return;
    const double active = localSeconds - s.delaySeconds;
    if (!s.started) {
        s.started = true;
        if (s.driver) {
            s.driver->Capture();
            if (!Alive(index, generation)) return;
        }
    }
    if (s.isSequence) {
        AdvanceSequence(index, std::min(active, s.durationSeconds));
        // An item may have ended the sequence already, and finishing twice would lower
        // activeCount_ twice.
        if (Alive(index, generation) && active >= s.durationSeconds) Finish(index);
        return;
    }
    const double d = s.durationSeconds;
    // A zero duration ends at once, even with endless loops, which also keeps the division below
    // from dividing by zero.
    if (d <= 0 || (s.loops >= 0 && active >= d * s.loops)) {
        Finish(index);
        return;
    }
    const double loopsDone = std::floor(active / d);
    double progress = (active - loopsDone * d) / d;
    // With d = 2 and active = 3.5, one loop is done and progress is 0.75; the odd loop flips it to
    // 0.25. The ease is applied after the flip, so the way back retraces the same curve.
    if (s.loopType == LoopType::Yoyo && static_cast<int64_t>(loopsDone) % 2 == 1) progress = 1 - progress;
    s.driver->Apply(Evaluate(s.ease, static_cast<float>(progress)));
}

void TweenRunner::AdvanceSequence(uint32_t index, double timelineSeconds) {
    Slot& s = slots_[index];
    const uint32_t generation = s.generation;
    // Items are sorted by time, so within one long frame earlier items run first; the list never
    // changes once the sequence runs, and a finished sequence keeps its slot until the walk ends.
    for (size_t k = 0; k < s.items.size(); ++k) {
        Item& item = s.items[k];
        if (timelineSeconds < item.atSeconds) break;
        // Generation 0 is the default id AddCallback stores, marking a callback rather than a
        // tween.
        if (item.child.generation == 0) {
            if (item.fired) continue;
            // Marked before the call, so a callback that completes its own sequence does not run
            // itself again.
            item.fired = true;
            RunCallback(item.callback);
        } else {
            if (!Resolve(item.child)) continue;
            // The child's clock starts at its place on the timeline: at 4 s, a child placed at 3
            // gets 1 s, and its own delay counts from there.
            Advance(item.child.index, timelineSeconds - item.atSeconds);
        }
        if (!Alive(index, generation)) return;
    }
}

// Order matters: the exact final value is written while the tween is still active, then the slot
// is marked dead before the callback runs, so the callback sees an inactive handle.
void TweenRunner::Finish(uint32_t index) {
    Slot& s = slots_[index];
    const uint32_t generation = s.generation;
    if (s.driver) {
        // An even number of yoyo loops ends back where it began.
        const bool atStart = s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
        s.driver->ApplyExact(atStart);
        if (!Alive(index, generation)) return;
    }
    for (const Item& item : s.items)
        if (Resolve(item.child)) KillSlot(item.child.index);
    s.state = State::Dead;
    ++s.generation;
    --activeCount_;
    // Taken out first, because Recycle may clear the slot at once.
    std::function<void()> callback = std::move(s.onComplete);
    s.onComplete = nullptr;
    Recycle(index);
    if (callback) RunCallback(callback);
}

// Completion callbacks are dropped unrun, for the children too.
void TweenRunner::KillSlot(uint32_t index) {
    Slot& s = slots_[index];
    if (s.state != State::Running) return;
    s.state = State::Dead;
    ++s.generation;
    --activeCount_;
    for (const Item& item : s.items)
        if (Resolve(item.child)) KillSlot(item.child.index);
    Recycle(index);
}

void TweenRunner::Kill(TweenId id) {
    if (Resolve(id)) KillSlot(id.index);
}

void TweenRunner::Complete(TweenId id) {
    Slot* s = Resolve(id);
    if (!s) return;
    WalkScope scope(*this);
    // An endless tween has no last loop for Advance to reach, so it is started if need be and
    // finished directly, on its end value.
    if (!s->isSequence && s->loops < 0) {
        const uint32_t generation = s->generation;
        if (s->hasTarget && !s->target.Get()) {
            KillSlot(id.index);
            return;
        }
        if (!s->started) {
            s->started = true;
            s->driver->Capture();
            if (!Alive(id.index, generation)) return;
        }
        Finish(id.index);
        return;
    }
    Advance(id.index, Span(*s));
}

int TweenRunner::KillTweensOf(const Object* target) {
    if (!target) return 0;
    WalkScope scope(*this);
    int killed = 0;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.state == State::Running && s.hasTarget && s.target.Get() == target) {
            KillSlot(i);
            ++killed;
        }
    }
    return killed;
}

void TweenRunner::Recycle(uint32_t index) {
    // Code further up the call stack may still be using the slot or running a function stored in
    // it.
    if (walkDepth_ > 0) {
        toRecycle_.push_back(index);
        return;
    }
    Slot& s = slots_[index];
    s.state = State::Free;
    s.target.Reset();
    s.driver.reset();
    s.onComplete = nullptr;
    s.items.clear();  // keeps its capacity for the next sequence
    freeSlots_.push_back(index);
}

void TweenRunner::FlushRecycled() {
    // walkDepth_ is zero here, so Recycle frees each slot instead of queuing it again.
    for (size_t i = 0; i < toRecycle_.size(); ++i) Recycle(toRecycle_[i]);
    toRecycle_.clear();
}

void TweenRunner::AfterUpdate() {
    if (roots_.empty()) return;
    Runtime& rt = Runtime::Current();
    const double deltaSeconds = rt.deltaTime();
    const int64_t frame = rt.frameCount();
    {
        WalkScope scope(*this);
        // Tweens made during this walk (by callbacks) join the list but wait for the next frame.
        const size_t n = roots_.size();
        for (size_t i = 0; i < n; ++i) {
            const TweenId id = roots_[i];
            Slot* s = Resolve(id);
            // Children are advanced by their sequence, not from here, and a tween made in this
            // frame waits for the next.
            if (!s || s->parent != NO_PARENT || s->createdFrame >= frame) continue;
            s->elapsedSeconds += deltaSeconds;
            // A throwing getter or setter costs only its own root; for a child that means the
            // whole sequence.
            try {
                Advance(id.index, s->elapsedSeconds);
            } catch (const std::exception& e) {
                Log::Error(std::string("A tween failed and was stopped: ") + e.what());
                Kill(id);
            } catch (...) {
                Log::Error("A tween failed with an unknown error and was stopped");
                Kill(id);
            }
        }
    }
    // Left until after the walk, which goes through roots_ by index. Drops ended tweens and those
    // a sequence has taken over.
    std::erase_if(roots_, [this](TweenId id) {
        const Slot* s = Resolve(id);
        return !s || s->parent != NO_PARENT;
    });
}

}  // namespace engine::tween
