// The input service. A platform backend queues raw events (any thread) stamped with the platform clock;
// at the start of each frame (BeforeUpdate) the service applies them in order: keyboard state, touches,
// the mouse as finger 0, the accelerometer, and the enabled input actions, whose callbacks run right
// there on the main thread, in event order. Game code reads state through Input and actions.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"
#include "engine/runtime/RuntimeService.h"

namespace engine {

class InputAction;
class RebindingOperation;

class InputSystem : public RuntimeService {
public:
    static constexpr int MOUSE_FINGER_ID = 0;

    InputSystem();
    ~InputSystem() override;

    // The service of the current runtime (created on first use).
    static InputSystem& Get();

    // Thread-safe; applied at the start of the next frame, in the order queued.
    void QueueEvent(const InputEvent& event);
    void QueueKey(Key key, bool pressed, double time);
    void QueueTouch(int fingerId, TouchPhase phase, Vector2 position, double time);
    void QueueMouseButton(bool pressed, Vector2 position, double time);
    void QueueMouseMove(Vector2 position, double time);
    void QueueAcceleration(Vector3 acceleration, double time);
    // Auto-repeats of a held key: they reach keyPresses() (text editing, menus) but change no state.
    void QueueKeyRepeat(Key key, double time);
    // Committed text (UTF-8, any length: split into events on code-point boundaries).
    void QueueText(std::string_view utf8, double time);
    // The input method's composition in progress (empty when it ends), caret in code points.
    void QueueComposition(std::string_view utf8, int cursor, double time);
    void QueueWheel(Vector2 notches, double time);
    void QueueGamepadButton(GamepadButton button, bool pressed, double time);

    // The mouse's left button also drives finger MOUSE_FINGER_ID (desktop default: on).
    bool simulateTouchWithMouse = true;

    // State of the current frame.
    bool GetKey(Key key) const { return held_[Index(key)]; }
    bool GetKeyDown(Key key) const { return down_[Index(key)]; }
    bool GetKeyUp(Key key) const { return up_[Index(key)]; }
    bool anyKey() const { return held_.any(); }
    bool anyKeyDown() const { return down_.any(); }
    // Touches of this frame, ordered by the time each finger first touched.
    const std::vector<Touch>& touches() const { return touches_; }
    Vector2 mousePosition() const { return mousePosition_; }
    bool mouseButtonHeld() const { return mouseHeld_; }
    Vector3 acceleration() const { return acceleration_; }
    // Keys pressed this frame in order, auto-repeats included (for text editing and menu navigation).
    const std::vector<Key>& keyPresses() const { return keyPresses_; }
    // Text committed this frame (UTF-8), and the composition the input method shows now.
    const std::string& textThisFrame() const { return text_; }
    const std::string& composition() const { return composition_; }
    int compositionCursor() const { return compositionCursor_; }
    // Wheel notches this frame (positive = up / right).
    Vector2 wheelDelta() const { return wheel_; }
    // The key a pad button stands for in navigation: the D-pad the arrows, south Enter, east and
    // start Escape (applied as that key's press and release too); NONE for the others.
    static Key NavigationKeyOf(GamepadButton b);
    bool GetButton(GamepadButton b) const { return padHeld_[PadIndex(b)]; }
    bool GetButtonDown(GamepadButton b) const { return padDown_[PadIndex(b)]; }
    // A modifier held on either side.
    bool shiftHeld() const { return GetKey(Key::LEFT_SHIFT) || GetKey(Key::RIGHT_SHIFT); }
    bool ctrlHeld() const { return GetKey(Key::LEFT_CTRL) || GetKey(Key::RIGHT_CTRL); }

    // Whether a focused text field wants text input; the platform starts the keyboard's text input
    // (and the input method) only while this is set. `area` is the field in screen pixels (y down),
    // where the input method places its candidate window.
    void SetTextInputWanted(bool wanted, float x = 0, float y = 0, float w = 0, float h = 0);
    bool textInputWanted() const { return textInputWanted_; }
    void TextInputArea(float& x, float& y, float& w, float& h) const {
        x = textArea_[0], y = textArea_[1], w = textArea_[2], h = textArea_[3];
    }

    // Key presses (auto-repeats included) and committed text of this frame, in order: what a text
    // field types.
    const std::vector<InputEvent>& editEvents() const { return editEvents_; }
    // Every event applied this frame, in order (for code that must see each press of a fast finger);
    // auto-repeats are not in it.
    const std::vector<InputEvent>& frameEvents() const { return frame_; }
    // Platform time of the newest event applied so far (0 before any).
    double lastEventTime() const { return lastEventTime_; }

    void BeforeUpdate() override;

    // Called by InputAction and RebindingOperation.
    void Register(InputAction* action);
    void Unregister(InputAction* action);
    void Register(RebindingOperation* op);
    void Unregister(RebindingOperation* op);

private:
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    static size_t PadIndex(GamepadButton b) { return static_cast<size_t>(b); }
    void Apply(const InputEvent& e);
    void ApplyKey(const InputEvent& e);
    void ApplyTouch(const InputEvent& e);
    void PrepareTouchesForFrame();
    void DispatchControl(std::string_view path, bool pressed, double time);

    std::mutex queueMutex_;
    std::vector<InputEvent> queue_;       // filled by producers
    std::vector<InputEvent> frame_;       // swapped in at BeforeUpdate
    std::vector<InputEvent> carried_;     // touch phases held back to the next frame (see ApplyTouch)
    std::vector<InputEvent> carriedNow_;  // scratch: the ones being applied this frame
    std::string keyPath_;                 // scratch: "<Keyboard>/..." of the key being dispatched
    int dispatching_ = 0;
    std::bitset<static_cast<size_t>(Key::COUNT)> held_, down_, up_;
    std::vector<Touch> touches_;
    Vector2 mousePosition_;
    bool mouseHeld_ = false;
    Vector3 acceleration_;
    std::vector<Key> keyPresses_;
    std::vector<InputEvent> editEvents_;
    std::string text_;
    std::string composition_;
    int compositionCursor_ = 0;
    Vector2 wheel_;
    std::bitset<static_cast<size_t>(GamepadButton::COUNT)> padHeld_, padDown_;
    bool textInputWanted_ = false;
    float textArea_[4] = {};
    double lastEventTime_ = 0;
    std::vector<InputAction*> actions_;
    std::vector<RebindingOperation*> rebinds_;
};

}  // namespace engine
