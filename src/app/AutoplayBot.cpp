/*
 * Turns a chart into a time-ordered list of key presses and releases and feeds it to the input
 * system during the play. Awake plans and sorts the list once, from settings that must be in place
 * by then, and Start looks up the keys the lanes are bound to. Update then queues the events due
 * before the next frame, stamped with their platform time, and walks the list afresh when the
 * conductor reports another pass.
 */
#include "app/AutoplayBot.h"

#include <algorithm>
#include <limits>
#include <random>
#include <string>

#include "core/GameEventListener.h"
#include "core/SharedAssets.h"
#include "engine/audio/AudioSettings.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/PlayerControls.h"

namespace {
// A release never lands on or after the lane's next press.
constexpr double RELEASE_BEFORE_NEXT_PRESS_SECONDS = 0.001;
}  // namespace

void AutoplayBot::Awake() {
    events_.clear();
    if (mashIntervalSeconds > 0) {
        PlanMash();
    } else {
        PlanChart();
    }
    // Update stops at the first event past its horizon, so the list must be in time order. Events
    // that tie in both time and direction stay in the order they were planned.
    std::stable_sort(events_.begin(), events_.end(), [](const KeyEvent& a, const KeyEvent& b) {
        if (a.trackSeconds != b.trackSeconds) return a.trackSeconds < b.trackSeconds;
        return !a.down && b.down;
    });
    offsets.reserve(notes.size());
    lastPrecision_ = Quillon::SO::SharedAssets::Float("lastPrecision");
}

void AutoplayBot::PlanChart() {
    // Press and release times per lane, then one time-ordered list (a release before a press at the
    // same instant, so a lane is free again when its next note comes).
    events_.reserve(notes.size() * 2);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-pressJitterSeconds, pressJitterSeconds);
    std::vector<double> presses;
    presses.reserve(notes.size());
    // One draw per note, in chart order, so the same seed and chart repeat the same jitter.
    for (const auto& n : notes)
        presses.push_back(n.offsetSeconds + pressOffsetSeconds +
                          (pressJitterSeconds > 0 ? jitter(random) : 0.0));
    std::vector<std::vector<double>> pressesByLane(5);
    for (size_t i = 0; i < notes.size(); ++i) {
        const int lane = (notes[i].lane >= 0 && notes[i].lane < 5) ? notes[i].lane : 0;
        pressesByLane[static_cast<size_t>(lane)].push_back(presses[i]);
    }
    for (auto& p : pressesByLane) std::sort(p.begin(), p.end());
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto& n = notes[i];
        const int lane = (n.lane >= 0 && n.lane < 5) ? n.lane : 0;
        const double press = presses[i];
        double release = n.TileType() == Vellum::Music::Data::TileType::Long
                             ? press + n.longNoteDuration + longReleaseMarginSeconds
                             : press + tapHoldSeconds;
        const auto& lanePresses = pressesByLane[static_cast<size_t>(lane)];
        // The next press in the lane cuts a hold short: presses at 1.000 and 1.030 with a 0.05 s
        // hold give a release at 1.029, not 1.050. Notes pressed at the same instant do not cut
        // each other, since upper_bound looks for a strictly later time.
        auto later = std::upper_bound(lanePresses.begin(), lanePresses.end(), press);
        if (later != lanePresses.end())
            release = std::min(release, *later - RELEASE_BEFORE_NEXT_PRESS_SECONDS);
        release = std::max(release, press);
        events_.push_back({press, lane, true, n.offsetSeconds});
        events_.push_back({release, lane, false, n.offsetSeconds});
    }
}

void AutoplayBot::PlanMash() {
    double end = 0;
    for (const auto& n : notes)
        end = std::max(end, static_cast<double>(n.offsetSeconds + n.longNoteDuration));
    end += 1.0;
    // At most half the interval, so a key is up before its next press: mashing every 0.06 s holds
    // for 0.03 s, not 0.05.
    const double down = std::min(tapHoldSeconds, mashIntervalSeconds / 2);
    for (double t = 0; t <= end; t += mashIntervalSeconds) {
        for (int lane = 0; lane < 5; ++lane) {
            events_.push_back({t, lane, true, t});
            events_.push_back({t + down, lane, false, t});
        }
    }
}

void AutoplayBot::Start() {
    // Press whatever keys the lanes are bound to now (rebinding included).
    if (auto* controls = Vellum::Music::PlayerControls::Instance()) {
        for (int lane = 0; lane < 5; ++lane) {
            engine::InputAction* action = controls->LaneAction(lane);
            if (!action || action->bindings().empty()) continue;
            const std::string& path = action->bindings().front().effectivePath();
            const size_t slash = path.rfind('/');
            const engine::Key key =
                engine::KeyFromControlName(slash == std::string::npos ? path : path.substr(slash + 1));
            if (key != engine::Key::NONE) laneKeys_[lane] = key;
        }
    }
}

void AutoplayBot::Update() {
    Vellum::Music::Conductor* conductor = Vellum::Music::Conductor::Instance();
    engine::HeadlessPlatform* platform = engine::HeadlessPlatform::Active();
    if (!conductor || !platform || !conductor->isStartedTrack || conductor->isPaused) return;
    // pass_ starts at -1, so the first running frame also goes through BeginPass, which sets the
    // window before an event is tested against it.
    if (conductor->PassesDone() != pass_) BeginPass(*conductor);
    const double now = platform->Now();
    // Everything due before the next frame starts is queued now; the platform delivers it then.
    const double horizon = now + platform->frameSeconds();
    // The audio clock runs with the platform clock; this is their distance at this instant.
    const double clockOffset = now - engine::AudioSettings::dspTime();
    engine::InputSystem& input = engine::InputSystem::Get();
    while (next_ < events_.size()) {
        const KeyEvent& e = events_[next_];
        // Tested by note time, not key time, so a note's press and release are kept or dropped
        // together even when one of them falls outside the section.
        if (e.noteSeconds < passFromSeconds_ || e.noteSeconds >= passEndSeconds_) {
            ++next_;
            continue;
        }
        // With the platform at 12.0 s and the audio clock at 10.0 s, a press due at audio time
        // 10.01 is stamped 12.01. At 60 frames per second the horizon is about 12.017, so it is
        // queued now.
        const double at = conductor->DspTimeOfTrackSeconds(e.trackSeconds) + clockOffset;
        if (at > horizon) break;
        input.QueueKey(laneKeys_[e.lane], e.down, std::max(at, 0.0));
        ++next_;
    }
}

// With a start of 15 and a loop from 12 to 20, the first pass presses the notes from 15 up to but
// not including 20, and later passes those from 12. Without a practice the window has no bounds.
void AutoplayBot::BeginPass(const Vellum::Music::Conductor& conductor) {
    pass_ = conductor.PassesDone();
    next_ = 0;
    passFromSeconds_ = -std::numeric_limits<double>::infinity();
    passEndSeconds_ = std::numeric_limits<double>::infinity();
    if (const auto& practice = conductor.Practice()) {
        passFromSeconds_ = pass_ == 0 ? practice->startSeconds : practice->loopStartSeconds;
        if (practice->loopEndSeconds) passEndSeconds_ = *practice->loopEndSeconds;
    }
}

void AutoplayBot::HandleTileActivated() {
    offsets.push_back(lastPrecision_->value);
}

void AutoplayBot::HandleTrackFinished() {
    finished = true;
}
