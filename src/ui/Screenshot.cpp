#include "ui/Screenshot.h"

#include <optional>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "ui/Localization.h"

namespace {

// The turn of the components started by one press: each waits for the ones before it.
int waiting = 0;
bool busy = false;
std::optional<SupportedLanguages> languageBefore;
bool hotkeyEnabled = false;

}  // namespace

void Screenshot::SetHotkeyEnabled(bool enabled) {
    hotkeyEnabled = enabled;
}

bool Screenshot::HotkeyEnabled() {
    return hotkeyEnabled;
}

std::filesystem::path Screenshot::FileFor(int widthPixels, int heightPixels) const {
    const std::string name(ToName(language));
    const std::string file = imageName + "_" + name + "_" + std::to_string(widthPixels) + "x" +
                             std::to_string(heightPixels) + ".png";
    return folder / "Screenshots" / name / file;
}

void Screenshot::Update() {
    if (hotkeyEnabled && engine::InputSystem::Get().GetKeyDown(engine::Key::SPACE))
        engine::StartRoutine(this, StartScreenshot());
}

engine::Routine Screenshot::StartScreenshot() {
    if (!busy && waiting == 0) languageBefore = Localization::GetCurrentLanguage();
    ++waiting;
    co_await engine::WaitUntil{[] { return !busy; }};
    busy = true;
    --waiting;
    engine::Log::Info("Set language to: " + std::string(ToName(language)));
    Localization::SetCurrentLanguage(language);
    co_await engine::WaitForSeconds{1.0f};
    engine::Log::Info("Screenshot saved");
    const engine::Vector2 screen = engine::Camera::screenSize();
    std::filesystem::path file = FileFor(static_cast<int>(screen.x), static_cast<int>(screen.y));
    if (folder.empty()) file = engine::Application::dataPath() / file;
    engine::Application::CaptureScreenshot(file);
    busy = false;
    if (waiting == 0 && languageBefore) {
        Localization::SetCurrentLanguage(*languageBefore);
        languageBefore.reset();
    }
}
