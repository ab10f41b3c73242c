// The desktop path of the interface's larger controls: SDL's text-input and composition events reach a
// focused text field, SDL's text input runs only while a field is edited, wheel and pad events reach the
// input system, and a mask clips what is drawn under it to whole pixels.
#include "SdlTestSupport.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace riffline::test;

namespace {

class TextInputAndClipTest : public SdlFixture {
protected:
    void Frame() {
        runtime.Step(platform->BeginFrame());
        platform->Render();
    }
    InputField* AddField(GameObject* parent) {
        Image* face = AddImage(parent, "Field", {20, 20}, {360, 60}, {0.2f, 0.2f, 0.2f});
        GameObject* area = AddElement(&face->gameObject(), "Area", {10, 5}, {340, 50});
        area->AddComponent<RectMask>();
        auto* text = AddElement(area, "Text", {0, 0}, {340, 50})->AddComponent<Text>();
        text->fontSize = 30;
        auto* field = face->gameObject().AddComponent<InputField>();
        field->textComponent = text;
        return field;
    }
    static void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    static void PushComposition(const char* utf8, int cursor) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
        e.edit.start = cursor;
        SDL_PushEvent(&e);
    }
};

TEST_F(TextInputAndClipTest, TextEventsFillTheFocusedFieldAndTextInputFollowsTheFocus) {
    Open(400, 400);
    Canvas* canvas = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    InputField* field = AddField(&canvas->gameObject());
    Frame();
    Frame();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "text input runs only while a field is edited";

    EventSystem::Get().SetSelected(field, true);
    Frame();
    Frame();
    EXPECT_TRUE(SDL_IsTextInputActive());
    PushText("Ärger ");
    PushText("日本");
    Frame();
    EXPECT_EQ(field->text(), "Ärger 日本");

    // The input method's composition shows at the caret without entering the text, until committed.
    PushComposition("にほ", 2);
    Frame();
    EXPECT_EQ(field->text(), "Ärger 日本");
    EXPECT_EQ(field->textComponent->text, "Ärger 日本にほ");
    PushComposition("", 0);
    PushText("日本");
    Frame();
    EXPECT_EQ(field->text(), "Ärger 日本日本");
    EXPECT_EQ(field->textComponent->text, "Ärger 日本日本");

    EventSystem::Get().SetSelected(nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    PushText("x");
    Frame();
    EXPECT_EQ(field->text(), "Ärger 日本日本") << "no typing into a field that is not edited";
}

TEST_F(TextInputAndClipTest, WheelAndRepeatedKeysReachTheInputSystem) {
    Open(200, 200);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    SDL_PushEvent(&down);
    down.key.repeat = 1;
    SDL_PushEvent(&down);
    SDL_PushEvent(&down);
    runtime.Step(platform->BeginFrame());
    const InputSystem& input = InputSystem::Get();
    EXPECT_EQ(input.wheelDelta().y, -2);
    EXPECT_EQ(input.keyPresses().size(), 3u);  // the press and two repeats
    EXPECT_TRUE(input.GetKeyDown(Key::BACKSPACE));
}

TEST_F(TextInputAndClipTest, AMaskClipsDrawingAndTheHitTestToItsRectangle) {
    Open(200, 200);
    AddCamera({0, 0, 0});
    Canvas* canvas = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    GameObject* viewport = AddElement(&canvas->gameObject(), "Viewport", {50, 50}, {100, 60});
    viewport->AddComponent<RectMask>();
    // A row that reaches far past the viewport on every side.
    Image* row = AddImage(viewport, "Row", {-40, -40}, {180, 140}, {1, 0, 0});
    row->gameObject().AddComponent<Button>();
    // An element wholly outside the viewport is not drawn.
    AddImage(viewport, "Hidden", {0, 100}, {100, 30}, {0, 1, 0});
    Frame();
    const Pixels p = Draw();
    EXPECT_TRUE(Near(p.At(50, 50), {255, 0, 0})) << Describe(p.At(50, 50));
    EXPECT_TRUE(Near(p.At(149, 109), {255, 0, 0})) << Describe(p.At(149, 109));
    EXPECT_TRUE(Near(p.At(49, 80), {0, 0, 0})) << Describe(p.At(49, 80));
    EXPECT_TRUE(Near(p.At(100, 110), {0, 0, 0})) << Describe(p.At(100, 110));
    EXPECT_TRUE(Near(p.At(100, 160), {0, 0, 0})) << "the hidden element is not drawn";
    int clips = 0;
    for (const DrawCommand& c : platform->drawList().commands())
        if (c.kind == DrawKind::ClipPush) ++clips;
    EXPECT_EQ(clips, 1);
    // Outside the mask the row takes no press (input's y grows upwards).
    EXPECT_EQ(EventSystem::Get().SelectableAt({100, 200 - 80.0f}), row->gameObject().GetComponent<Button>());
    EXPECT_EQ(EventSystem::Get().SelectableAt({100, 200 - 30.0f}), nullptr);
}

}  // namespace
