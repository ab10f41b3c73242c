// SDL's keyboard, mouse and touch events reach the input system with the platform clock's time of the
// event, window positions turned into screen pixels with the origin at the bottom left.
#include "SdlTestSupport.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/sdl/SdlClock.h"
#include "engine/platform/sdl/SdlKeyMap.h"
#include "engine/platform/sdl/X11EventTime.h"

using namespace engine;
using namespace riffline::test;

namespace {

class SdlInputTest : public SdlFixture {};

// SDL stamps events with its millisecond count; the platform places them in the middle of the time the
// count read that stamp. That is one millisecond, but two once a second (SDL rounds its count unevenly
// within each second), so a stamp's place is within a millisecond of the event.
constexpr double STAMP_SLACK_SECONDS = 0.00105;

TEST_F(SdlInputTest, KeysMouseAndFingersArriveStampedOnThePlatformClock) {
    Open(800, 600);
    const Uint32 window = SDL_GetWindowID(platform->window());
    struct Case {
        const char* what;
        SDL_Event event;
        InputEventType type;
        Key key;
        bool pressed;
        Vector2 position;
    };
    auto key = [&](SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        return e;
    };
    auto button = [&](bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    };
    auto motion = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    };
    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = 42;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    const Case cases[] = {
        {"key D down", key(SDL_SCANCODE_D, true), InputEventType::KEY, Key::D, true, {}},
        {"key D up", key(SDL_SCANCODE_D, false), InputEventType::KEY, Key::D, false, {}},
        {"space", key(SDL_SCANCODE_SPACE, true), InputEventType::KEY, Key::SPACE, true, {}},
        {"mouse move", motion(100, 150), InputEventType::MOUSE_MOVE, Key::NONE, false, {100, 450}},
        {"mouse down", button(true, 200, 500), InputEventType::MOUSE_BUTTON, Key::NONE, true, {200, 100}},
        {"mouse up", button(false, 200, 500), InputEventType::MOUSE_BUTTON, Key::NONE, false, {200, 100}},
        {"finger down",
         finger(SDL_FINGERDOWN, 0.25f, 0.75f),
         InputEventType::TOUCH,
         Key::NONE,
         false,
         {200, 150}},
        {"finger up", finger(SDL_FINGERUP, 0.5f, 0.5f), InputEventType::TOUCH, Key::NONE, false, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Delay(2);  // each event in its own millisecond
        const double before = platform->Now();
        SDL_Event e = c.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        const double after = platform->Now();
        runtime.Step(platform->BeginFrame());
        const auto& events = InputSystem::Get().frameEvents();
        ASSERT_FALSE(events.empty());
        const InputEvent& got = events.front();
        EXPECT_EQ(got.type, c.type);
        EXPECT_GE(got.time, before - STAMP_SLACK_SECONDS);
        EXPECT_LE(got.time, after + STAMP_SLACK_SECONDS);
        if (c.type == InputEventType::KEY) {
            EXPECT_EQ(got.key, c.key);
            EXPECT_EQ(got.pressed, c.pressed);
        } else {
            EXPECT_NEAR(got.position.x, c.position.x, 0.5f);
            EXPECT_NEAR(got.position.y, c.position.y, 0.5f);
        }
        if (c.type == InputEventType::MOUSE_BUTTON) {
            EXPECT_EQ(got.pressed, c.pressed);
        }
        if (c.type == InputEventType::TOUCH) {
            EXPECT_GE(got.fingerId, 1);  // 0 is the mouse
            EXPECT_EQ(got.phase, e.type == SDL_FINGERDOWN ? TouchPhase::BEGAN : TouchPhase::ENDED);
        }
    }
}

TEST_F(SdlInputTest, KeyRepeatsAreNotNewPresses) {
    Open(320, 240);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F;
    e.key.repeat = 1;
    SDL_PushEvent(&e);
    runtime.Step(platform->BeginFrame());
    EXPECT_TRUE(InputSystem::Get().frameEvents().empty());
}

TEST_F(SdlInputTest, ClosingTheWindowQuits) {
    Open(320, 240);
    Application::ResetQuit();
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    platform->BeginFrame();
    EXPECT_TRUE(Application::quitRequested());
    Application::ResetQuit();
}

TEST(SdlKeyMapTest, PhysicalKeysMapBothWays) {
    const std::pair<SDL_Scancode, Key> cases[] = {
        {SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_0, Key::DIGIT0},      {SDL_SCANCODE_1, Key::DIGIT1},
        {SDL_SCANCODE_9, Key::DIGIT9},      {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_SPACE, Key::SPACE},   {SDL_SCANCODE_LEFT, Key::LEFT_ARROW},
        {SDL_SCANCODE_ESCAPE, Key::ESCAPE}, {SDL_SCANCODE_SEMICOLON, Key::SEMICOLON},
        {SDL_SCANCODE_RETURN, Key::ENTER},
    };
    for (const auto& [code, key] : cases) {
        EXPECT_EQ(SdlKeyMap::FromScancode(code), key) << SDL_GetScancodeName(code);
        EXPECT_EQ(SdlKeyMap::ToScancode(key), code) << SDL_GetScancodeName(code);
    }
    EXPECT_EQ(SdlKeyMap::FromScancode(SDL_SCANCODE_VOLUMEUP), Key::NONE);
}

TEST(SdlClockTest, EventStampsConvertOntoTheClockAndNeverIntoTheFuture) {
    // Over more than a second, calibrated again now and then, so that calibrations and stamps cover every
    // part of SDL's uneven rounding: a stamp read in one part converts as well as one read in another
    // (an offset measured in one part would be a millisecond off in the other).
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    const double end = SdlClock::Now() + 1.1;
    for (int i = 0; SdlClock::Now() < end; ++i) {
        if (i % 20 == 0) SdlClock::Calibrate();
        const double before = SdlClock::Now();
        const Uint32 stamp = SDL_GetTicks();
        const double after = SdlClock::Now();
        const double t = SdlClock::FromEventTimestamp(stamp);
        ASSERT_GE(t, before - STAMP_SLACK_SECONDS) << "stamp " << stamp;
        ASSERT_LE(t, after + STAMP_SLACK_SECONDS) << "stamp " << stamp;
        ASSERT_LE(t, SdlClock::Now());
        SDL_Delay(1);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(SdlInputTest, WithoutAnX11WindowPressesKeepSdlsTimeAndTheLogSaysSo) {
    Log::ClearCaptured();
    Open(320, 240);
    EXPECT_FALSE(platform->pressTimesFromXServer());
    EXPECT_TRUE(Log::Contains("Input timestamps: SDL's event time when polled (no X11 window)"));
}

TEST_F(SdlInputTest, ANumberedFrameRateTurnsVsyncOffAndTheDisplayRefreshTurnsItBack) {
    SdlPlatformOptions options = TestWindow(320, 240);
    options.vsync = true;
    platform = std::make_unique<SdlPlatform>(options);
    ASSERT_TRUE(platform->Initialise());
    const bool hadVsync = platform->vsyncActive();
    Application::SetTargetFrameRate(Application::UNLIMITED);
    platform->EndFrame();
    EXPECT_FALSE(platform->vsyncActive());
    Application::SetTargetFrameRate(Application::DISPLAY_REFRESH);
    platform->EndFrame();
    EXPECT_EQ(platform->vsyncActive(), hadVsync);
    Application::SetTargetFrameRate(Application::DISPLAY_REFRESH);
}

TEST(X11EventTimeTest, ServerMillisecondsWidenOntoTheMonotonicClockAcrossTheirWrap) {
    struct Case {
        const char* what;
        uint32_t serverMs;
        double monotonicNow;
        double expected;
    };
    const double wrap = 4294967.296;  // 2^32 ms
    const Case cases[] = {
        {"a press 7 ms ago", 1'000'005, 1000.0123, 1000.0055},
        {"this very millisecond", 1'000'012, 1000.0123, 1000.0125},
        {"before the wrap, seen after it", 4'294'967'290u, wrap + 0.005, wrap - 0.0055},
        {"after the wrap", 3, wrap + 0.005, wrap + 0.0035},
        {"days of uptime", 0x1234'5678u, 0x1234'5678u / 1000.0 + 2 * wrap + 0.0009,
         0x1234'5678u / 1000.0 + 2 * wrap + 0.0005},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(X11EventTime::ServerTimeToMonotonic(c.serverMs, c.monotonicNow), c.expected, 1e-7)
            << c.what;
}

}  // namespace
