// The cost of one engine frame in steady play: Runtime::Step over 1,000 idle components and 200
// running tweens, and a busier frame that adds waiting routines and object-pool churn. Each reports
// its time per frame and "allocs_per_frame", which must stay at zero once the frame is warmed up.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "AllocationCounter.h"
#include "engine/app/Log.h"
#include "engine/pool/ObjectPool.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Template.h"
#include "engine/tween/Tween.h"

namespace {

constexpr int IDLE_COMPONENTS = 1000;
constexpr int RUNNING_TWEENS = 200;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

class Idle : public engine::Component {
public:
    void Update() override { ++ticks; }
    uint64_t ticks = 0;
};

class Animated : public engine::Component {
public:
    float alpha = 0;
    engine::Color color = engine::Color::White();
    int shownScore = 0;
};

// Builds the idle scene: objects in groups of ten under a parent, one idle component each, and the
// tweens a busy menu or play screen keeps running (pulses looping forever, long moves, a counter).
void BuildIdleScene() {
    using namespace engine;
    for (int group = 0; group < IDLE_COMPONENTS / 10; ++group) {
        GameObject* parent = GameObject::Create("group");
        for (int i = 0; i < 10; ++i) GameObject::Create("idle", parent)->AddComponent<Idle>();
    }
    for (int i = 0; i < RUNNING_TWEENS; ++i) {
        GameObject* obj = GameObject::Create("animated");
        Animated* a = obj->AddComponent<Animated>();
        switch (i % 4) {
            case 0:
                tween::To(
                    a, [a] { return a->alpha; }, [a](float v) { a->alpha = v; }, 1.0f, 0.5f)
                    .SetLoops(-1, tween::LoopType::Yoyo)
                    .SetEase(tween::Ease::InOutQuad);
                break;
            case 1:
                tween::To(
                    obj, [obj] { return obj->transform().localPosition(); },
                    [obj](Vector3 p) { obj->transform().SetLocalPosition(p); }, Vector3(0, -10, 0), 1.5f)
                    .SetLoops(-1, tween::LoopType::Restart)
                    .SetEase(tween::Ease::Linear);
                break;
            case 2:
                tween::To(
                    a, [a] { return a->color; }, [a](Color c) { a->color = c; }, Color(1, 0, 0, 0.5f), 0.75f)
                    .SetLoops(-1, tween::LoopType::Yoyo);
                break;
            default:
                tween::Count(a, 0, 100000000, 1.0e6f, [a](int v) {
                    a->shownScore = v;
                }).SetEase(tween::Ease::Linear);
                break;
        }
    }
}

void WarmUp(engine::Runtime& runtime) {
    // The first frames run Start calls and grow the runtime's lists to their working size.
    for (int i = 0; i < 120; ++i) runtime.Step(FRAME_SECONDS);
}

void RunFrames(benchmark::State& state, engine::Runtime& runtime) {
    riffline::bench::AllocationWindow window;
    for (auto _ : state) runtime.Step(FRAME_SECONDS);
    const uint64_t allocations = window.Count();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["components"] = static_cast<double>(runtime.componentCount());
    state.counters["tweens"] = engine::tween::ActiveCount();
}

void BM_FrameIdleComponentsAndTweens(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::Runtime runtime;
    riffline::bench::AllocationWindow building;
    BuildIdleScene();
    // Building does allocate; reported to show that the counter sees what the frame does not do.
    state.counters["allocs_to_build"] = static_cast<double>(building.Count());
    WarmUp(runtime);
    RunFrames(state, runtime);
}
BENCHMARK(BM_FrameIdleComponentsAndTweens)->Unit(benchmark::kMicrosecond);

// Waits in a loop, the way a blinking prompt or a metronome routine does.
class Waiter : public engine::Component {
public:
    void Start() override { engine::StartRoutine(this, everyFrame ? Tick() : Wait()); }
    engine::Routine Wait() {
        for (;;) {
            co_await engine::WaitForSeconds{0.25f};
            ++wakes;
        }
    }
    engine::Routine Tick() {
        for (;;) {
            co_await engine::NextFrame{};
            ++wakes;
        }
    }
    bool everyFrame = false;
    uint64_t wakes = 0;
};

// Takes a few tiles from the pool each frame and gives back the oldest, like notes entering and leaving.
class Spawner : public engine::Component {
public:
    static constexpr size_t LIVE = 64;
    static constexpr int PER_FRAME = 4;
    void Update() override {
        auto& pool = engine::ObjectPool::Shared();
        for (int i = 0; i < PER_FRAME; ++i) {
            engine::GameObject*& slot = live[next];
            if (slot) pool.Release(slot);
            slot = pool.Get(*tile, lane);
            next = (next + 1) % LIVE;
        }
    }
    const engine::Template* tile = nullptr;
    engine::GameObject* lane = nullptr;
    std::array<engine::GameObject*, LIVE> live{};
    size_t next = 0;
};

void BM_FrameWithRoutinesAndPoolChurn(benchmark::State& state) {
    using namespace engine;
    Log::SetEchoToStderr(false);
    Runtime runtime;
    BuildIdleScene();
    for (int i = 0; i < 100; ++i) {
        Waiter* w = GameObject::Create("waiter")->AddComponent<Waiter>();
        w->everyFrame = i % 2 == 1;
    }
    const Template tile{"tile", [](GameObject* parent) {
                            GameObject* root = GameObject::Create("tile", parent);
                            root->AddComponent<Idle>();
                            GameObject::Create("glow", root)->AddComponent<Idle>();
                            return root;
                        }};
    ObjectPool::Shared().Prewarm(tile, Spawner::LIVE + Spawner::PER_FRAME);
    Spawner* spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
    spawner->tile = &tile;
    spawner->lane = GameObject::Create("lane");
    WarmUp(runtime);
    RunFrames(state, runtime);
    state.counters["pool_gets_per_frame"] = Spawner::PER_FRAME;
}
BENCHMARK(BM_FrameWithRoutinesAndPoolChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
