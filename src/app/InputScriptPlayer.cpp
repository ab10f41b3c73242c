#include "app/InputScriptPlayer.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/UiLayout.h"

namespace {

using Kind = InputScriptStep::Kind;

const engine::GameObject* FindByName(const engine::GameObject& obj, const std::string& name) {
    if (!obj.activeInHierarchy()) return nullptr;
    if (obj.name() == name) return &obj;
    for (const auto& child : obj.children())
        if (const engine::GameObject* found = FindByName(*child, name)) return found;
    return nullptr;
}

const engine::GameObject* FindObject(const std::string& name) {
    engine::Runtime& rt = engine::Runtime::Current();
    for (const engine::Scene* scene : {&rt.activeScene(), &rt.persistentScene()})
        for (const auto& root : scene->rootObjects())
            if (const engine::GameObject* found = FindByName(*root, name)) return found;
    return nullptr;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

}  // namespace

InputScriptPlayer::InputScriptPlayer(std::vector<InputScriptStep> steps, ScreenshotFn screenshot)
    : steps_(std::move(steps)), screenshot_(std::move(screenshot)) {}

void InputScriptPlayer::LogSceneChange() {
    if (!engine::Runtime::HasCurrent()) return;
    const std::string& name = engine::Runtime::Current().activeScene().name();
    if (name == lastScene_) return;
    lastScene_ = name;
    engine::Log::Info("Input script: scene " + name + " is active");
}

void InputScriptPlayer::Update(double gameTime, double platformNow) {
    LogSceneChange();
    if (paceToRealTime) {
        // Keeps game time from running ahead of the machine's clock, so that what loads in the
        // background (catalog, audio) arrives at the game time it would on a desktop.
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            start_ = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(gameTime));
        }
        const auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(gameTime));
        if (due > now) std::this_thread::sleep_until(due);
    }
    engine::InputSystem& input = engine::InputSystem::Get();
    // A press of the last frame is let go first; the next step waits for the frame after.
    if (releasePending_) {
        releasePending_ = false;
        if (pending_.kind == Kind::Key) {
            input.QueueKey(static_cast<engine::Key>(pending_.key), false, platformNow);
        } else if (pending_.kind == Kind::Pad) {
            input.QueueGamepadButton(static_cast<engine::GamepadButton>(pending_.key), false, platformNow);
        } else {
            input.QueueMouseButton(false, {pending_.x, pending_.y}, platformNow);
        }
        return;
    }
    // Waits take no frame of their own.
    while (next_ < steps_.size()) {
        const InputScriptStep& step = steps_[next_];
        if (step.kind == Kind::At) {
            due_ = step.seconds;
        } else if (step.kind == Kind::Wait) {
            due_ = std::max(due_, gameTime) + step.seconds;
        } else if (step.kind == Kind::Until) {
            const auto now = std::chrono::steady_clock::now();
            if (!waiting_) {
                waiting_ = true;
                untilDeadline_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(step.seconds));
            }
            if (FindObject(step.text)) {
                engine::Log::Info("Input script: " + step.text + " is there at " + Seconds(gameTime) + " s");
            } else if (now >= untilDeadline_) {
                engine::Log::Warning("Input script: " + step.text + " did not appear within " +
                                     Seconds(step.seconds) + " s");
            } else {
                return;
            }
            waiting_ = false;
            due_ = gameTime;
        } else {
            break;
        }
        ++next_;
    }
    if (next_ >= steps_.size() || gameTime + 1e-9 < due_) return;
    const InputScriptStep step = steps_[next_++];
    engine::Log::Info("Input script: line " + std::to_string(step.line) + " at " + Seconds(gameTime) + " s");
    Run(step, platformNow);
}

void InputScriptPlayer::Run(const InputScriptStep& step, double now) {
    engine::InputSystem& input = engine::InputSystem::Get();
    const engine::Vector2 screen = engine::Camera::screenSize();
    switch (step.kind) {
        case Kind::Key:
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const auto key = static_cast<engine::Key>(step.key);
            engine::Log::Info(std::string("Input script: key ") + std::string(engine::KeyControlName(key)) +
                              (step.kind == Kind::KeyDown ? " down"
                               : step.kind == Kind::KeyUp ? " up"
                                                          : ""));
            input.QueueKey(key, step.kind != Kind::KeyUp, now);
            if (step.kind == Kind::Key) {
                pending_ = step;
                releasePending_ = true;
            }
            return;
        }
        case Kind::Text:
            engine::Log::Info("Input script: text \"" + step.text + "\"");
            input.QueueText(step.text, now);
            return;
        case Kind::Click:
        case Kind::ClickObject: {
            engine::Vector2 at{step.x, screen.y - step.y};
            if (step.kind == Kind::ClickObject) {
                const engine::GameObject* obj = FindObject(step.text);
                engine::DrawRect r;
                if (!obj || !engine::UiLayout::ScreenRectOf(*obj, screen, r)) {
                    engine::Log::Warning("Input script: no interface object named " + step.text +
                                         " to click");
                    return;
                }
                at = {r.x + r.w / 2, screen.y - (r.y + r.h / 2)};
                engine::Log::Info("Input script: click on " + step.text);
            } else {
                engine::Log::Info("Input script: click at " + Seconds(step.x) + ", " + Seconds(step.y));
            }
            input.QueueMouseMove(at, now);
            input.QueueMouseButton(true, at, now);
            pending_ = step;
            pending_.x = at.x;
            pending_.y = at.y;
            releasePending_ = true;
            return;
        }
        case Kind::Wheel:
            engine::Log::Info("Input script: wheel " + Seconds(step.y));
            input.QueueWheel({0, step.y}, now);
            return;
        case Kind::Pad:
            engine::Log::Info("Input script: pad button " + std::to_string(step.key));
            input.QueueGamepadButton(static_cast<engine::GamepadButton>(step.key), true, now);
            pending_ = step;
            releasePending_ = true;
            return;
        case Kind::Screenshot:
            if (!screenshot_ || !screenshot_(step.text))
                engine::Log::Warning("Input script: the screenshot " + step.text + " couldn't be taken");
            return;
        case Kind::Log:
            engine::Log::Info("Input script: " + step.text);
            return;
        case Kind::Quit:
            engine::Log::Info("Input script: quit");
            engine::Application::Quit();
            return;
        case Kind::At:
        case Kind::Wait:
        case Kind::Until:
            return;
    }
}
