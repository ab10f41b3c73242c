// A panel with a 500-row list, a text field holding text and an opened dropdown, drawn by the desktop
// platform at 4:3, 16:9, 19.5:9 and 21:9: nothing drawn lies outside the screen, no label runs out of
// its rectangle, and the opened list sits inside the screen. The pictures go to
// Screenshots/Controls/ under the build folder for a look.
#if defined(RIFFLINE_HAS_SDL)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "kit/ControlKit.h"
#include "kit/UiKit.h"
#include "support/ScreenshotWindow.h"
#include "support/TempFolder.h"
#include "ui/AspectSpacing.h"
#include "ui/UiSceneFixture.h"

namespace {

using scenes::ControlKit;
using scenes::UiKit;
using testsupport::UiScene;

struct Built {
    engine::InputField* field = nullptr;
    engine::Dropdown* dropdown = nullptr;
};

Built& built() {
    static Built b;
    return b;
}

void BuildPanel() {
    engine::GameObject* canvas = UiKit::Canvas("Canvas", 0);
    UiKit::Panel("Background", canvas, {0, 0}, {4000, 1080}, {0.04f, 0.03f, 0.05f, 1});
    // 1300 units wide: it fits the 1440 units a 4:3 screen shows of the reference height.
    engine::Image* panel = UiKit::Panel("Panel", canvas, {0, 0}, {1300, 900}, {0.1f, 0.09f, 0.12f, 1}, true);
    engine::GameObject* p = &panel->gameObject();
    const ControlKit::List list = ControlKit::ScrollList("Tracks", p, {-300, 0}, {620, 820});
    auto* spacing = list.content->AddComponent<AspectSpacing>();
    spacing->spacing43 = 4;
    spacing->spacingForIphoneNotch = 12;
    for (int i = 0; i < 500; ++i)
        ControlKit::ListRow(list.content, "Track " + std::to_string(i + 1) + " — Hollow Pyre");
    built().field = ControlKit::TextField("Name", p, {330, 330}, {560, 80}, "Your name");
    built().dropdown = ControlKit::Dropdown(
        "Language", p, {330, 200}, {560, 80},
        {"English", "Deutsch", "Français", "Русский", "日本語", "Español", "Italiano", "Português"}, 420);
}

struct Size {
    int w, h;
    const char* name;
};

TEST(ControlsScreenshotTest, APanelWithAListAFieldAndAnOpenDropdownStaysWholeOnEveryShape) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    const Size sizes[] = {
        {1440, 1080, "4x3"}, {1920, 1080, "16x9"}, {2340, 1080, "19.5x9"}, {2520, 1080, "21x9"}};
    // The test's own folder; to look at the pictures: RIFFLINE_TEST_SCREENSHOTS=folder.
    const testsupport::TempFolder ownFolder;
    const char* keep = std::getenv("RIFFLINE_TEST_SCREENSHOTS");
    const std::filesystem::path folder = (keep ? std::filesystem::path(keep) : ownFolder.path()) / "Controls";
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        engine::SdlPlatformOptions window = testsupport::ScreenshotWindow();
        window.widthPixels = size.w;
        window.heightPixels = size.h;
        engine::SdlPlatform sdl(window);
        ASSERT_TRUE(sdl.Initialise()) << "set SDL_VIDEODRIVER=dummy to run without a display";
        ASSERT_EQ(engine::Camera::screenSize().x, static_cast<float>(size.w));
        UiScene ui(BuildPanel);
        ui.Step(2);
        engine::EventSystem::Get().SetSelected(built().field, true);
        ui.Step();
        engine::InputSystem::Get().QueueText("Ärger 日本", ui.platform.Now());
        ui.Step();
        ASSERT_EQ(built().field->text(), "Ärger 日本");
        engine::EventSystem::Get().SetSelected(built().dropdown, true);
        ui.Press(engine::Key::ENTER);
        ui.Step(2);
        ASSERT_TRUE(built().dropdown->isOpen());

        std::vector<engine::Canvas*> canvases;
        std::vector<engine::UiElement> elements;
        const engine::Vector2 screen = engine::Camera::screenSize();
        engine::UiLayout::CollectAll(screen, canvases, elements);
        const engine::DrawRect whole{0, 0, screen.x, screen.y};
        int checked = 0;
        for (const engine::UiElement& e : elements) {
            if (e.graphic->gameObject().name() == "Background" || !e.Visible() || e.rect.w <= 0 ||
                e.rect.h <= 0)
                continue;
            const engine::DrawRect shown = e.clipped ? engine::Intersect(e.rect, e.clip) : e.rect;
            EXPECT_GE(shown.x, -0.5f) << e.graphic->gameObject().name();
            EXPECT_GE(shown.y, -0.5f) << e.graphic->gameObject().name();
            EXPECT_LE(shown.x + shown.w, whole.w + 0.5f) << e.graphic->gameObject().name();
            EXPECT_LE(shown.y + shown.h, whole.h + 0.5f) << e.graphic->gameObject().name();
            // A label that is not scrolled inside a mask fits its rectangle.
            if (const auto* t = dynamic_cast<const engine::Text*>(e.graphic);
                t && !e.clipped && !t->text.empty()) {
                EXPECT_LE(engine::TextMetrics::Width(t->text, t->font, t->fontSize * e.pixelsPerUnit),
                          e.rect.w + 1)
                    << t->text;
            }
            ++checked;
        }
        EXPECT_GT(checked, 20);
        ASSERT_TRUE(sdl.SaveScreenshot((folder / (std::string("controls_") + size.name + ".png")).string()));
        sdl.Shutdown();
    }
    engine::Camera::SetScreenSize({1920, 1080});
}

}  // namespace

#endif
