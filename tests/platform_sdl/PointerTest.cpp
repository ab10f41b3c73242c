// The pointer hit test picks the topmost raycast target; buttons react to the mouse and to touches that
// arrive as SDL events.
#include "SdlTestSupport.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using namespace riffline::test;

namespace {

// Tests build a scene from the fixture's helpers, queue SDL events with PushMouse or PushFinger,
// and let Frame carry them through the platform into the runtime. Events are pushed with the
// origin at the top left, while Raycast takes points from the bottom left, so direct hit tests go
// through FromTop.
class PointerTest : public SdlFixture {
protected:
    // Screen points in input's convention (origin bottom-left) on the 400×400 window.
    static Vector2 FromTop(float x, float y) { return {x, 400 - y}; }
    void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and motion and button events lay out their fields differently, so
        // the position must be written to the member that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(platform->window());
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(platform->window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void PushFinger(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        // Down and up carry the same finger id, so they make one touch. Its position is a fraction
        // of the window: 0.5 and 0.375 of 400 give the point 200, 150.
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
    }
    void Frame() {
        // BeginFrame comes first so that events pushed since the last frame are taken in before
        // the runtime steps.
        runtime.Step(platform->BeginFrame());
        platform->Render();
    }
};

TEST_F(PointerTest, RaycastPicksTheTopmostTarget) {
    Open(400, 400);
    Canvas* back = AddCanvas(CanvasScaleMode::ConstantPixelSize, 0);
    Canvas* front = AddCanvas(CanvasScaleMode::ConstantPixelSize, 5);
    // The front canvas comes first in the scene but sorts above the other one.
    front->gameObject().SetParent(nullptr);
    // Fills the whole back canvas, so a point that misses the other targets lands here and not on
    // nothing.
    Image* panel = AddImage(&back->gameObject(), "Panel", {0, 0}, {400, 400}, {0.2f, 0.2f, 0.2f});
    Image* lower = AddImage(&back->gameObject(), "Lower", {50, 50}, {200, 200}, {1, 0, 0});
    Image* upper = AddImage(&back->gameObject(), "Upper", {150, 150}, {200, 200}, {0, 1, 0});
    Image* deco = AddImage(&back->gameObject(), "Decoration", {100, 100}, {50, 50}, {1, 1, 1});
    deco->raycastTarget = false;
    auto* ghostObj = AddElement(&back->gameObject(), "Ghost", {0, 300}, {100, 100});
    // The flag sits on the parent, but it has to take the image below it out of the hit test as
    // well.
    ghostObj->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    AddImage(ghostObj, "GhostImage", {0, 0}, {100, 100}, {0, 0, 1});
    Image* overlay = AddImage(&front->gameObject(), "Overlay", {350, 0}, {50, 50}, {1, 1, 0});
    // One step before the first hit test, so that the new objects are started and laid out.
    Step();

    struct Case {
        float x, y;  // from the top-left
        Graphic* expected;
    };
    // Lower covers 50 to 250 and Upper 150 to 350 on both axes. At 200, 200 they overlap and Upper
    // wins as the later sibling, while 60, 60 is on Lower alone.
    const Case cases[] = {
        {60, 60, lower},    {200, 200, upper}, {300, 300, upper}, {120, 120, lower},  // decoration is skipped
        {20, 380, panel},  // the ghost group lets the pointer through
        {375, 25, overlay}, {10, 10, panel},
    };
    EventSystem& events = EventSystem::Get();
    for (const Case& c : cases)
        EXPECT_EQ(events.Raycast(FromTop(c.x, c.y)), c.expected)
            << c.x << "," << c.y << " hit "
            << (events.Raycast(FromTop(c.x, c.y)) ? events.Raycast(FromTop(c.x, c.y))->gameObject().name()
                                                  : "nothing");
    panel->gameObject().SetActive(false);
    Step();
    // With the panel inactive nothing covers 10, 10 any more, so the result is null and not the
    // canvas.
    EXPECT_EQ(events.Raycast(FromTop(10, 10)), nullptr);
}

TEST_F(PointerTest, ButtonTintsOnHoverAndPressAndClicksOnRelease) {
    Open(400, 400);
    AddCamera({0, 0, 0});
    Canvas* cv = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    Image* img = AddImage(&cv->gameObject(), "Play", {100, 100}, {200, 100}, {1, 1, 1});
    auto* button = img->gameObject().AddComponent<Button>();
    // Each tint halves a different channel of the white image, so one pixel tells the states
    // apart: 0.5 gives 128 in red for hover and in green for press.
    button->highlightedColor = {0.5f, 1, 1};
    button->pressedColor = {1, 0.5f, 1};
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Frame();
    // Draws afresh on each call and reads the middle of the button, which covers 100 to 300 across
    // and 100 to 200 down.
    auto pixel = [&] { return Draw().At(200, 150); };
    EXPECT_TRUE(Near(pixel(), {255, 255, 255}));

    PushMouse(SDL_MOUSEMOTION, 200, 150);
    Frame();
    EXPECT_TRUE(button->hovered());
    EXPECT_TRUE(Near(pixel(), {128, 255, 255})) << Describe(pixel());
    PushMouse(SDL_MOUSEBUTTONDOWN, 200, 150);
    Frame();
    EXPECT_TRUE(button->pressed());
    EXPECT_TRUE(Near(pixel(), {255, 128, 255})) << Describe(pixel());
    EXPECT_EQ(clicks, 0);
    PushMouse(SDL_MOUSEBUTTONUP, 200, 150);
    Frame();
    EXPECT_EQ(clicks, 1);
    // Pressed on the button, released elsewhere: no click.
    PushMouse(SDL_MOUSEBUTTONDOWN, 200, 150);
    Frame();
    // The move and the release arrive in the same frame. They must be handled in order, so that
    // the release counts at 20, 20 and not on the button.
    PushMouse(SDL_MOUSEMOTION, 20, 20);
    PushMouse(SDL_MOUSEBUTTONUP, 20, 20);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->hovered());
    // A touch tap clicks too; a button that is not interactable does not.
    PushFinger(SDL_FINGERDOWN, 0.5f, 0.375f);
    Frame();
    PushFinger(SDL_FINGERUP, 0.5f, 0.375f);
    Frame();
    EXPECT_EQ(clicks, 2);
    // The same tap that has just raised the count to 2 is repeated, so the flag alone explains why
    // it stays there.
    button->interactable = false;
    PushFinger(SDL_FINGERDOWN, 0.5f, 0.375f);
    Frame();
    PushFinger(SDL_FINGERUP, 0.5f, 0.375f);
    Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, ToggleFlipsAndSliderFollowsThePointer) {
    Open(400, 400);
    Canvas* cv = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    Image* box = AddImage(&cv->gameObject(), "Box", {0, 0}, {100, 100}, {1, 1, 1});
    auto* toggle = box->gameObject().AddComponent<Toggle>();
    Image* check = AddImage(&box->gameObject(), "Check", {25, 25}, {50, 50}, {0, 0, 0});
    // The check mark lies over the middle of the box, where the test clicks, so it must let the
    // pointer through to the toggle.
    check->raycastTarget = false;
    toggle->checkGraphic = check;
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

    Image* track = AddImage(&cv->gameObject(), "Track", {100, 200}, {200, 20}, {0.3f, 0.3f, 0.3f});
    auto* slider = track->gameObject().AddComponent<Slider>();
    Image* fill = AddImage(&track->gameObject(), "Fill", {0, 0}, {200, 20}, {0, 1, 0});
    fill->type = ImageType::Filled;
    fill->raycastTarget = false;
    slider->fillImage = fill;
    Frame();
    EXPECT_FALSE(check->enabled());

    // Press and release are queued together, so a click shorter than a frame must still count, and
    // count once: `changes` ends with a single true.
    PushMouse(SDL_MOUSEBUTTONDOWN, 50, 50);
    PushMouse(SDL_MOUSEBUTTONUP, 50, 50);
    Frame();
    Frame();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    EXPECT_EQ(changes, std::vector<bool>{true});

    PushMouse(SDL_MOUSEBUTTONDOWN, 150, 210);
    Frame();
    // The track runs from 100 to 300, so a press at 150 gives (150 - 100) / 200 = 0.25.
    EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
    // The raw value would be (350 - 100) / 200 = 1.25. The pointer is also below the track by now,
    // so the slider has to follow it for as long as the button is held.
    PushMouse(SDL_MOUSEMOTION, 350, 300);  // dragged past the end: clamped
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    PushMouse(SDL_MOUSEBUTTONUP, 350, 300);
    Frame();
}

}  // namespace
