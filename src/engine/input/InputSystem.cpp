#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/input/InputAction.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/RebindingOperation.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
constexpr size_t RESERVED_EVENTS = 256;
}

Key InputSystem::NavigationKeyOf(GamepadButton b) {
    switch (b) {
        case GamepadButton::DPAD_UP:
            return Key::UP_ARROW;
        case GamepadButton::DPAD_DOWN:
            return Key::DOWN_ARROW;
        case GamepadButton::DPAD_LEFT:
            return Key::LEFT_ARROW;
        case GamepadButton::DPAD_RIGHT:
            return Key::RIGHT_ARROW;
        case GamepadButton::SOUTH:
            return Key::ENTER;
        case GamepadButton::EAST:
        case GamepadButton::START:
            return Key::ESCAPE;
        default:
            return Key::NONE;
    }
}

InputSystem::InputSystem() {
    queue_.reserve(RESERVED_EVENTS);
    frame_.reserve(RESERVED_EVENTS);
    carried_.reserve(32);
    carriedNow_.reserve(32);
    touches_.reserve(16);
    actions_.reserve(64);
    rebinds_.reserve(4);
    keyPath_.reserve(64);
    keyPresses_.reserve(32);
    editEvents_.reserve(64);
    text_.reserve(256);
    composition_.reserve(64);
}

InputSystem::~InputSystem() {
    for (InputAction* a : actions_)
        if (a) a->registered_ = false;
    for (RebindingOperation* op : rebinds_)
        if (op) op->registered_ = false;
}

InputSystem& InputSystem::Get() {
    return Runtime::Current().Service<InputSystem>();
}

void InputSystem::QueueEvent(const InputEvent& event) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(event);
}

void InputSystem::QueueKey(Key key, bool pressed, double time) {
    InputEvent e;
    e.type = InputEventType::KEY;
    e.key = key;
    e.pressed = pressed;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueTouch(int fingerId, TouchPhase phase, Vector2 position, double time) {
    InputEvent e;
    e.type = InputEventType::TOUCH;
    e.fingerId = fingerId;
    e.phase = phase;
    e.position = position;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueMouseButton(bool pressed, Vector2 position, double time) {
    InputEvent e;
    e.type = InputEventType::MOUSE_BUTTON;
    e.pressed = pressed;
    e.position = position;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueMouseMove(Vector2 position, double time) {
    InputEvent e;
    e.type = InputEventType::MOUSE_MOVE;
    e.position = position;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueAcceleration(Vector3 acceleration, double time) {
    InputEvent e;
    e.type = InputEventType::ACCELERATION;
    e.acceleration = acceleration;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueKeyRepeat(Key key, double time) {
    InputEvent e;
    e.type = InputEventType::KEY;
    e.key = key;
    e.pressed = true;
    e.repeat = true;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueText(std::string_view utf8, double time) {
    while (!utf8.empty()) {
        InputEvent e;
        e.type = InputEventType::TEXT;
        e.time = time;
        e.SetText(utf8);
        const size_t n = std::strlen(e.text);
        if (n == 0) return;  // a malformed sequence longer than an event: dropped
        QueueEvent(e);
        utf8.remove_prefix(n);
    }
}

void InputSystem::QueueComposition(std::string_view utf8, int cursor, double time) {
    InputEvent e;
    e.type = InputEventType::COMPOSITION;
    e.time = time;
    e.SetText(utf8);
    e.compositionCursor = cursor;
    QueueEvent(e);
}

void InputSystem::QueueWheel(Vector2 notches, double time) {
    InputEvent e;
    e.type = InputEventType::WHEEL;
    e.wheel = notches;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::QueueGamepadButton(GamepadButton button, bool pressed, double time) {
    InputEvent e;
    e.type = InputEventType::GAMEPAD_BUTTON;
    e.button = button;
    e.pressed = pressed;
    e.time = time;
    QueueEvent(e);
}

void InputSystem::SetTextInputWanted(bool wanted, float x, float y, float w, float h) {
    textInputWanted_ = wanted;
    textArea_[0] = x, textArea_[1] = y, textArea_[2] = w, textArea_[3] = h;
    if (!wanted) composition_.clear();
}

void InputSystem::Register(InputAction* action) {
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) actions_.push_back(action);
}

void InputSystem::Unregister(InputAction* action) {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    if (it == actions_.end()) return;
    if (dispatching_ > 0) {
        *it = nullptr;  // compacted once dispatch is over
    } else {
        actions_.erase(it);
    }
}

void InputSystem::Register(RebindingOperation* op) {
    if (std::find(rebinds_.begin(), rebinds_.end(), op) == rebinds_.end()) rebinds_.push_back(op);
}

void InputSystem::Unregister(RebindingOperation* op) {
    auto it = std::find(rebinds_.begin(), rebinds_.end(), op);
    if (it == rebinds_.end()) return;
    if (dispatching_ > 0) {
        *it = nullptr;
    } else {
        rebinds_.erase(it);
    }
}

void InputSystem::PrepareTouchesForFrame() {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::STATIONARY;
        t.deltaPosition = {};
    }
}

void InputSystem::ApplyTouch(const InputEvent& e) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    switch (e.phase) {
        case TouchPhase::BEGAN:
            if (it == touches_.end()) {
                touches_.push_back(Touch{e.fingerId, TouchPhase::BEGAN, e.position, {}, e.time});
            } else if (it->phase == TouchPhase::ENDED || it->phase == TouchPhase::CANCELED) {
                carried_.push_back(e);  // the same finger again: its new touch shows next frame
            }
            break;
        case TouchPhase::MOVED:
        case TouchPhase::STATIONARY:
            if (it == touches_.end() || it->phase == TouchPhase::ENDED || it->phase == TouchPhase::CANCELED)
                break;
            if (e.phase == TouchPhase::MOVED) {
                it->deltaPosition = it->deltaPosition + (e.position - it->position);
                it->position = e.position;
                if (it->phase == TouchPhase::STATIONARY) {
                    it->phase = TouchPhase::MOVED;
                    it->time = e.time;
                }
            }
            break;
        case TouchPhase::ENDED:
        case TouchPhase::CANCELED:
            if (it == touches_.end()) break;
            if (it->phase == TouchPhase::BEGAN) {
                // A tap shorter than a frame: every frame code sees its Began, and its end one frame later.
                carried_.push_back(e);
            } else if (it->phase != TouchPhase::ENDED && it->phase != TouchPhase::CANCELED) {
                it->deltaPosition = it->deltaPosition + (e.position - it->position);
                it->position = e.position;
                it->phase = e.phase;
                it->time = e.time;
            }
            break;
    }
}

void InputSystem::DispatchControl(std::string_view path, bool pressed, double time) {
    ++dispatching_;
    if (pressed) {
        const size_t ops = rebinds_.size();
        for (size_t i = 0; i < ops; ++i)
            if (RebindingOperation* op = rebinds_[i]) op->OnControl(path, pressed);
    }
    const size_t n = actions_.size();
    for (size_t i = 0; i < n; ++i)
        if (InputAction* a = actions_[i]) a->OnControl(path, pressed, time);
    --dispatching_;
    if (dispatching_ == 0) {
        actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
        rebinds_.erase(std::remove(rebinds_.begin(), rebinds_.end(), nullptr), rebinds_.end());
    }
}

void InputSystem::ApplyKey(const InputEvent& e) {
    const size_t k = Index(e.key);
    if (e.key == Key::NONE || k >= held_.size()) return;
    if (e.repeat) {
        if (held_[k]) keyPresses_.push_back(e.key);
        return;
    }
    if (e.pressed == held_[k]) return;  // key repeat, or a release of a key never seen down
    held_[k] = e.pressed;
    (e.pressed ? down_ : up_)[k] = true;
    if (e.pressed) keyPresses_.push_back(e.key);
    keyPath_ = "<Keyboard>/";
    keyPath_ += KeyControlName(e.key);
    DispatchControl(keyPath_, e.pressed, e.time);
}

void InputSystem::Apply(const InputEvent& e) {
    lastEventTime_ = std::max(lastEventTime_, e.time);
    switch (e.type) {
        case InputEventType::KEY:
            ApplyKey(e);
            break;
        case InputEventType::TOUCH:
            ApplyTouch(e);
            break;
        case InputEventType::MOUSE_BUTTON: {
            mousePosition_ = e.position;
            if (e.pressed == mouseHeld_) break;
            mouseHeld_ = e.pressed;
            DispatchControl(InputControlPath::MOUSE_LEFT_BUTTON, e.pressed, e.time);
            if (simulateTouchWithMouse) {
                InputEvent t = e;
                t.type = InputEventType::TOUCH;
                t.fingerId = MOUSE_FINGER_ID;
                t.phase = e.pressed ? TouchPhase::BEGAN : TouchPhase::ENDED;
                ApplyTouch(t);
            }
            break;
        }
        case InputEventType::MOUSE_MOVE:
            mousePosition_ = e.position;
            if (mouseHeld_ && simulateTouchWithMouse) {
                InputEvent t = e;
                t.type = InputEventType::TOUCH;
                t.fingerId = MOUSE_FINGER_ID;
                t.phase = TouchPhase::MOVED;
                ApplyTouch(t);
            }
            break;
        case InputEventType::ACCELERATION:
            acceleration_ = e.acceleration;
            break;
        case InputEventType::TEXT:
            text_ += e.Text();
            composition_.clear();
            compositionCursor_ = 0;
            break;
        case InputEventType::COMPOSITION:
            composition_.assign(e.Text());
            compositionCursor_ = e.compositionCursor;
            break;
        case InputEventType::WHEEL:
            wheel_ = wheel_ + e.wheel;
            break;
        case InputEventType::GAMEPAD_BUTTON: {
            const size_t b = PadIndex(e.button);
            if (b >= padHeld_.size() || padHeld_[b] == e.pressed) break;
            padHeld_[b] = e.pressed;
            if (e.pressed) padDown_[b] = true;
            // The pad works every screen as the keyboard's navigation keys do.
            if (const Key k = NavigationKeyOf(e.button); k != Key::NONE) {
                InputEvent key = e;
                key.type = InputEventType::KEY;
                key.key = k;
                ApplyKey(key);
            }
            break;
        }
    }
}

void InputSystem::BeforeUpdate() {
    frame_.clear();
    {
        std::lock_guard lock(queueMutex_);
        frame_.swap(queue_);
    }
    down_.reset();
    up_.reset();
    padDown_.reset();
    keyPresses_.clear();
    text_.clear();
    wheel_ = {};
    PrepareTouchesForFrame();
    // Touch phases held back from the last frame come first: they happened before anything queued since.
    carriedNow_.clear();
    carriedNow_.swap(carried_);
    for (const InputEvent& e : carriedNow_) ApplyTouch(e);
    for (const InputEvent& e : frame_) Apply(e);
    // Text editing sees presses, auto-repeats and text in order; everyone else sees no repeats.
    editEvents_.clear();
    for (const InputEvent& e : frame_)
        if ((e.type == InputEventType::KEY && e.pressed) || e.type == InputEventType::TEXT)
            editEvents_.push_back(e);
    std::erase_if(frame_, [](const InputEvent& e) { return e.type == InputEventType::KEY && e.repeat; });
    const double now = Runtime::HasCurrent() ? Runtime::Current().time() : 0;
    ++dispatching_;
    const size_t ops = rebinds_.size();
    for (size_t i = 0; i < ops; ++i)
        if (RebindingOperation* op = rebinds_[i]) op->OnFrame(now);
    --dispatching_;
    if (dispatching_ == 0)
        rebinds_.erase(std::remove(rebinds_.begin(), rebinds_.end(), nullptr), rebinds_.end());
}

}  // namespace engine
