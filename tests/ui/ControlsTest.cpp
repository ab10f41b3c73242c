// The engine's larger controls as a player works them headless: typing into a text field, a long list
// scrolled by the wheel and by keyboard navigation, a dropdown opened and chosen with keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/Utf8.h"
#include "kit/ControlKit.h"
#include "kit/UiKit.h"
#include "ui/PopupPanel.h"
#include "ui/UiSceneFixture.h"

using namespace engine;
using scenes::ControlKit;
using scenes::UiKit;
using testsupport::UiScene;

namespace {

struct Screen {
    InputField* field = nullptr;
    ControlKit::List list;
    std::vector<Button*> rows;
    Dropdown* dropdown = nullptr;
};

Screen& Built() {
    static Screen s;
    return s;
}

void BuildScreen() {
    Screen& s = Built();
    s = {};
    GameObject* canvas = UiKit::Canvas("Canvas", 0);
    s.field = ControlKit::TextField("Name", canvas, {-500, 380}, {600, 80}, "Your name");
    s.list = ControlKit::ScrollList("List", canvas, {-500, -100}, {600, 700});
    for (int i = 0; i < 500; ++i)
        s.rows.push_back(ControlKit::ListRow(s.list.content, "Row " + std::to_string(i)));
    s.dropdown = ControlKit::Dropdown("Language", canvas, {400, 380}, {500, 80},
                                      {"English", "Deutsch", "Français", "Русский", "日本語", "Español"});
}

DrawRect RectOf(const GameObject& o) {
    DrawRect r;
    EXPECT_TRUE(UiLayout::ScreenRectOf(o, Camera::screenSize(), r));
    return r;
}

bool Inside(const DrawRect& inner, const DrawRect& outer) {
    const float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
           inner.y + inner.h <= outer.y + outer.h + e;
}

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : ui(BuildScreen) { ui.Step(2); }
    Screen& s = Built();
    UiScene ui;
    void Type(const std::string& text) {
        InputSystem::Get().QueueText(text, ui.platform.Now());
        ui.Step();
    }
    void Key(Key k) { ui.Press(k); }
};

TEST_F(ControlsTest, TypedTextArrivesAsUtf8AndEnterSubmitsOnce) {
    int submits = 0, endEdits = 0;
    std::string submitted;
    s.field->onSubmit.AddListener([&](const std::string& t) {
        ++submits;
        submitted = t;
    });
    s.field->onEndEdit.AddListener([&](const std::string&) { ++endEdits; });
    EventSystem::Get().SetSelected(s.field, true);
    ui.Step();
    ASSERT_TRUE(s.field->isFocused());
    EXPECT_TRUE(InputSystem::Get().textInputWanted());

    Type("Ärger ");
    Type("日本");
    EXPECT_EQ(s.field->text(), "Ärger 日本");
    Key(Key::BACKSPACE);  // one code point, not one byte
    EXPECT_EQ(s.field->text(), "Ärger 日");
    Type("本");

    // Enter held long enough to repeat still submits once, and the editing ends.
    InputSystem::Get().QueueKey(Key::ENTER, true, ui.platform.Now());
    InputSystem::Get().QueueKeyRepeat(Key::ENTER, ui.platform.Now());
    ui.Step();
    InputSystem::Get().QueueKeyRepeat(Key::ENTER, ui.platform.Now());
    ui.Step();
    InputSystem::Get().QueueKey(Key::ENTER, false, ui.platform.Now());
    ui.Step();
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(endEdits, 1);
    EXPECT_EQ(submitted, "Ärger 日本");
    EXPECT_FALSE(s.field->isFocused());
    EXPECT_FALSE(InputSystem::Get().textInputWanted());
}

TEST_F(ControlsTest, TheCharacterLimitCountsCodePoints) {
    s.field->characterLimit = 25;
    EventSystem::Get().SetSelected(s.field, true);
    ui.Step();
    Type("Ärger日本Ёжик");                           // 11 code points, 24 bytes
    Type("日本語のテキストです。まだまだ続きます");  // 19 more: only 14 fit
    EXPECT_EQ(Utf8::CodePointCount(s.field->text()), 25u);
    EXPECT_EQ(s.field->text(), "Ärger日本Ёжик日本語のテキストです。まだま");
    Type("x");
    EXPECT_EQ(Utf8::CodePointCount(s.field->text()), 25u);
    // Selecting and typing over it replaces the selection within the limit.
    InputSystem::Get().QueueKey(Key::LEFT_CTRL, true, ui.platform.Now());
    ui.Press(Key::A);
    InputSystem::Get().QueueKey(Key::LEFT_CTRL, false, ui.platform.Now());
    Type("Тест");
    EXPECT_EQ(s.field->text(), "Тест");
}

TEST_F(ControlsTest, EditingKeysMoveByCodePointAndWord) {
    EventSystem::Get().SetSelected(s.field, true);
    ui.Step();
    Type("Hallo Welt 日本");
    Key(Key::HOME);
    EXPECT_EQ(s.field->caretPosition(), 0u);
    InputSystem::Get().QueueKey(Key::LEFT_CTRL, true, ui.platform.Now());
    Key(Key::RIGHT_ARROW);
    EXPECT_EQ(s.field->caretPosition(), 6u);  // start of "Welt"
    InputSystem::Get().QueueKey(Key::LEFT_SHIFT, true, ui.platform.Now());
    Key(Key::RIGHT_ARROW);
    InputSystem::Get().QueueKey(Key::LEFT_SHIFT, false, ui.platform.Now());
    EXPECT_EQ(s.field->SelectedText(), "Welt ");
    Key(Key::X);  // cut
    InputSystem::Get().QueueKey(Key::LEFT_CTRL, false, ui.platform.Now());
    ui.Step();
    EXPECT_EQ(s.field->text(), "Hallo 日本");
    Key(Key::END);
    InputSystem::Get().QueueKey(Key::LEFT_CTRL, true, ui.platform.Now());
    Key(Key::V);
    InputSystem::Get().QueueKey(Key::LEFT_CTRL, false, ui.platform.Now());
    ui.Step();
    EXPECT_EQ(s.field->text(), "Hallo 日本Welt ");
    // Control characters and newlines never enter a single-line field.
    Type("a\nb\tc");
    EXPECT_EQ(s.field->text(), "Hallo 日本Welt abc");
}

TEST_F(ControlsTest, WheelToTheEndShowsTheLastRowAndTheBarMatches) {
    const DrawRect view = RectOf(*s.list.scroll->viewport.Get());
    InputSystem::Get().QueueMouseMove({view.x + view.w / 2, Camera::screenSize().y - (view.y + view.h / 2)},
                                      ui.platform.Now());
    const int rebuildsBefore = s.list.content->GetComponent<LayoutGroup>()->rebuildCount();
    for (int i = 0; i < 400; ++i) {
        InputSystem::Get().QueueWheel({0, -3}, ui.platform.Now());
        ui.Step();
    }
    ui.Step(30);
    const DrawRect last = RectOf(s.rows.back()->gameObject());
    EXPECT_TRUE(Inside(last, view)) << last.y << "+" << last.h << " in " << view.y << "+" << view.h;
    EXPECT_FALSE(Inside(RectOf(s.rows[480]->gameObject()), view));
    EXPECT_NEAR(s.list.scroll->normalizedPosition().y, 0, 1e-4);
    EXPECT_NEAR(s.list.scrollbar->value(), 0, 1e-4);
    const float content = 500 * 72 + 499 * 8 + 16;
    // The handle's length is the share that shows (never shorter than a twentieth, to stay grabbable)
    // and it sits at the bottom of the bar.
    EXPECT_NEAR(s.list.scrollbar->size(), std::max(0.05f, view.h / (content * Camera::screenSize().y / 1080)),
                1e-3);
    const DrawRect bar = RectOf(s.list.scrollbar->gameObject());
    const DrawRect handle = RectOf(*s.list.scrollbar->handle.Get());
    EXPECT_NEAR(handle.y + handle.h, bar.y + bar.h, 0.5f);
    EXPECT_NEAR(handle.h, bar.h * s.list.scrollbar->size(), 0.5f);
    // Scrolling moved the content; it never laid the rows out again.
    EXPECT_EQ(s.list.content->GetComponent<LayoutGroup>()->rebuildCount(), rebuildsBefore);
    // Wheeling back up reaches the top.
    for (int i = 0; i < 400; ++i) {
        InputSystem::Get().QueueWheel({0, 3}, ui.platform.Now());
        ui.Step();
    }
    EXPECT_TRUE(Inside(RectOf(s.rows.front()->gameObject()), view));
    EXPECT_NEAR(s.list.scrollbar->value(), 1, 1e-4);
}

TEST_F(ControlsTest, TheHandleFollowsRowsRemovedWhereNothingScrolls) {
    for (size_t i = 10; i < s.rows.size(); ++i) GameObject::Destroy(&s.rows[i]->gameObject());
    ui.Step(3);
    const DrawRect view = RectOf(*s.list.scroll->viewport.Get());
    const float content = 10 * 72 + 9 * 8 + 16;
    EXPECT_NEAR(s.list.scrollbar->size(), std::min(1.0f, view.h / (content * Camera::screenSize().y / 1080)),
                1e-3)
        << "the handle shows the share of the ten rows left";
}

// The selected row with the keyboard's outline around it, as it is drawn.
DrawRect Outlined(const GameObject& row) {
    const float w = EventSystem::Get().selectionWidth;
    const DrawRect r = RectOf(row);
    return {r.x - w, r.y - w, r.w + 2 * w, r.h + 2 * w};
}

TEST_F(ControlsTest, ArrowKeysWalkTheListAndKeepTheSelectionInView) {
    EventSystem& events = EventSystem::Get();
    events.SetSelected(s.rows[0], true);
    const DrawRect view = RectOf(*s.list.scroll->viewport.Get());
    ASSERT_GT(events.selectionWidth, 0);
    // Down past the bottom of the view and back up past its top: the view follows so that the row and
    // the whole of its outline stay visible, never flush against the edge it moves towards.
    for (int i = 1; i <= 20; ++i) {
        Key(Key::DOWN_ARROW);
        ASSERT_EQ(events.selected(), s.rows[static_cast<size_t>(i)]);
        EXPECT_TRUE(Inside(Outlined(s.rows[static_cast<size_t>(i)]->gameObject()), view)) << "down to " << i;
    }
    EXPECT_TRUE(events.showSelection());
    EXPECT_FALSE(Inside(RectOf(s.rows[0]->gameObject()), view)) << "the list scrolled";
    for (int i = 19; i >= 0; --i) {
        Key(Key::UP_ARROW);
        ASSERT_EQ(events.selected(), s.rows[static_cast<size_t>(i)]);
        EXPECT_TRUE(Inside(Outlined(s.rows[static_cast<size_t>(i)]->gameObject()), view)) << "up to " << i;
    }
    for (int i = 0; i < 20; ++i) Key(Key::DOWN_ARROW);
    int clicked = -1;
    s.rows[20]->onClick.AddListener([&] { clicked = 20; });
    Key(Key::ENTER);
    EXPECT_EQ(clicked, 20);
}

TEST_F(ControlsTest, DropdownOpensInsideTheScreenAndChoosesWithKeys) {
    std::vector<int> changes;
    s.dropdown->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
    EventSystem& events = EventSystem::Get();
    events.SetSelected(s.dropdown, true);
    Key(Key::ENTER);
    ASSERT_TRUE(s.dropdown->isOpen());
    const DrawRect screen{0, 0, Camera::screenSize().x, Camera::screenSize().y};
    EXPECT_TRUE(Inside(RectOf(*s.dropdown->list.Get()), screen));
    // The rows are reachable, the controls under the list's catcher are not.
    EXPECT_FALSE(events.IsReachable(s.rows[0]));
    EXPECT_EQ(events.selected(), s.dropdown->rows()[0].Get());
    Key(Key::DOWN_ARROW);
    Key(Key::DOWN_ARROW);
    Key(Key::ENTER);
    EXPECT_FALSE(s.dropdown->isOpen());
    EXPECT_EQ(s.dropdown->value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    // Escape closes an open list without choosing, and no quit prompt opens behind it.
    Key(Key::ENTER);
    ASSERT_TRUE(s.dropdown->isOpen());
    Key(Key::ESCAPE);
    EXPECT_FALSE(s.dropdown->isOpen());
    EXPECT_EQ(ui.spawner().Topmost(), nullptr);
    EXPECT_EQ(events.selected(), s.dropdown);
}

TEST_F(ControlsTest, DraggingCoastsAndAPullPastTheTopSpringsBack) {
    InputSystem& input = InputSystem::Get();
    const DrawRect view = RectOf(*s.list.scroll->viewport.Get());
    const float x = view.x + view.w / 2, screenH = Camera::screenSize().y;
    // A press on a row that moves becomes the list's drag: the row is not clicked.
    bool clicked = false;
    s.rows[3]->onClick.AddListener([&] { clicked = true; });
    float y = screenH - (view.y + view.h - 40);  // input's y grows upwards: near the bottom
    input.QueueMouseButton(true, {x, y}, ui.platform.Now());
    ui.Step();
    for (int i = 0; i < 10; ++i) {
        y += 40;  // upwards, fast: the list scrolls down
        input.QueueMouseMove({x, y}, ui.platform.Now());
        ui.Step();
    }
    input.QueueMouseButton(false, {x, y}, ui.platform.Now());
    ui.Step();
    EXPECT_FALSE(clicked);
    const float released = s.list.scroll->normalizedPosition().y;
    EXPECT_LT(released, 1);
    EXPECT_GT(s.list.scroll->velocity().y, 0);
    ui.Step(30);
    EXPECT_LT(s.list.scroll->normalizedPosition().y, released) << "it coasts on after the release";
    ui.Step(300);
    EXPECT_EQ(s.list.scroll->velocity().y, 0) << "and comes to rest";

    // Back at the top, a pull further down stretches past the end and springs back on release.
    s.list.scroll->SetNormalizedPosition({0, 1});
    ui.Step();
    const DrawRect firstBefore = RectOf(s.rows[0]->gameObject());
    y = screenH - (view.y + 100);
    input.QueueMouseButton(true, {x, y}, ui.platform.Now());
    ui.Step();
    for (int i = 0; i < 5; ++i) {
        y -= 40;
        input.QueueMouseMove({x, y}, ui.platform.Now());
        ui.Step();
    }
    const DrawRect pulled = RectOf(s.rows[0]->gameObject());
    EXPECT_GT(pulled.y, firstBefore.y + 20);
    EXPECT_LT(pulled.y, firstBefore.y + 200) << "the overshoot is less than the pull";
    input.QueueMouseButton(false, {x, y}, ui.platform.Now());
    ui.Step(60);
    EXPECT_NEAR(RectOf(s.rows[0]->gameObject()).y, firstBefore.y, 0.5f);
}

TEST_F(ControlsTest, ADropdownNearTheBottomOpensAboveAndStaysOnScreen) {
    auto& rt = static_cast<RectTransform&>(s.dropdown->transform());
    rt.anchoredPosition = {400, -480};  // 60 units above the bottom edge
    ui.Step();
    EventSystem::Get().SetSelected(s.dropdown, true);
    Key(Key::ENTER);
    ASSERT_TRUE(s.dropdown->isOpen());
    const DrawRect list = RectOf(*s.dropdown->list.Get()), own = RectOf(s.dropdown->gameObject());
    const DrawRect screen{0, 0, Camera::screenSize().x, Camera::screenSize().y};
    EXPECT_TRUE(Inside(list, screen));
    EXPECT_LE(list.y + list.h, own.y + 0.5f) << "the list opens above the control";
    // The wheel over the closed control steps through the options.
    Key(Key::ESCAPE);
    const DrawRect r = RectOf(s.dropdown->gameObject());
    InputSystem::Get().QueueMouseMove({r.x + r.w / 2, screen.h - (r.y + r.h / 2)}, ui.platform.Now());
    InputSystem::Get().QueueWheel({0, -1}, ui.platform.Now());
    ui.Step();
    EXPECT_EQ(s.dropdown->value(), 1);
}

TEST_F(ControlsTest, NavigationStaysInsideTheTopmostPopupAndADestroyedDropdownTakesItsList) {
    EventSystem& events = EventSystem::Get();
    events.SetSelected(s.rows[0], true);
    Key(Key::ESCAPE);  // the quit prompt
    ASSERT_NE(ui.spawner().Topmost(), nullptr);
    EXPECT_EQ(events.selected(), nullptr) << "the row went under the popup's backdrop";
    Key(Key::DOWN_ARROW);
    Selectable* picked = events.selected();
    ASSERT_NE(picked, nullptr);
    bool insidePopup = false;
    for (const GameObject* o = &picked->gameObject(); o; o = o->parent())
        insidePopup = insidePopup || o == &ui.spawner().Topmost()->gameObject();
    EXPECT_TRUE(insidePopup);
    Key(Key::ESCAPE);
    ui.Step(30);

    events.SetSelected(s.dropdown, true);
    Key(Key::ENTER);
    ASSERT_TRUE(s.dropdown->isOpen());
    Ref<GameObject> list = s.dropdown->list.Get();
    GameObject::Destroy(&s.dropdown->gameObject());
    ui.Step(2);
    EXPECT_FALSE(list) << "the list that opened on the canvas is destroyed with its dropdown";
    EXPECT_EQ(events.modal(), nullptr);
}

TEST_F(ControlsTest, AClickPlacesTheCaretAndADragSelects) {
    EventSystem::Get().SetSelected(s.field, true);
    ui.Step();
    Type("abcdefgh");
    ui.Step();
    // Headless, every code point is 0.55 of the glyph height wide (the text area starts 16 units in).
    const DrawRect field = RectOf(s.field->gameObject());
    const float glyph = s.field->textComponent->fontSize * 0.55f, screenH = Camera::screenSize().y;
    auto at = [&](float chars) {
        return Vector2{field.x + 16 + glyph * chars, screenH - (field.y + field.h / 2)};
    };
    InputSystem& input = InputSystem::Get();
    input.QueueMouseButton(true, at(2.1f), ui.platform.Now());
    ui.Step();
    EXPECT_EQ(s.field->caretPosition(), 2u);
    input.QueueMouseMove(at(5.2f), ui.platform.Now());
    ui.Step();
    input.QueueMouseButton(false, at(5.2f), ui.platform.Now());
    ui.Step();
    EXPECT_EQ(s.field->SelectedText(), "cde");
    Type("X");
    EXPECT_EQ(s.field->text(), "abXfgh");
}

TEST_F(ControlsTest, AHorizontalListScrollsSideways) {
    ScrollRect* scroll = s.list.scroll;
    scroll->horizontal = true;
    scroll->vertical = false;
    auto& content = static_cast<RectTransform&>(scroll->content->transform());
    content.anchorMin = content.anchorMax = {0, 1};
    content.pivot = {0, 1};
    content.sizeDelta = {3000, 700};
    s.list.content->GetComponent<LayoutGroup>()->SetEnabled(false);
    ui.Step();
    const DrawRect view = RectOf(*scroll->viewport.Get());
    InputSystem::Get().QueueMouseMove({view.x + view.w / 2, Camera::screenSize().y - (view.y + view.h / 2)},
                                      ui.platform.Now());
    for (int i = 0; i < 100; ++i) {
        InputSystem::Get().QueueWheel({0, -1}, ui.platform.Now());
        ui.Step();
    }
    EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-4);
    EXPECT_NEAR(content.anchoredPosition.x, -scroll->ScrollRange().x, 0.01f);
    EXPECT_GT(scroll->ScrollRange().x, 2000);
}

}  // namespace
