// Layout groups share their space the way the authored sizes ask (padding, spacing, alignment,
// preferred, minimum and flexible sizes, fitting to content) and lay out only when something changed;
// sliders, toggles and buttons answer the keyboard's navigation keys.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace engine;

namespace {

GameObject* Element(const char* name, GameObject* parent, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    o->ReplaceTransform<RectTransform>().sizeDelta = size;
    return o;
}

RectTransform& Rect(GameObject* o) {
    return static_cast<RectTransform&>(o->transform());
}

// Top-left corner of a child hanging from its group's top-left, in interface units (y down).
Vector2 TopLeft(GameObject* o) {
    const RectTransform& r = Rect(o);
    return {r.anchoredPosition.x - r.pivot.x * r.sizeDelta.x,
            -r.anchoredPosition.y - (1 - r.pivot.y) * r.sizeDelta.y};
}

class LayoutAndValueControlsTest : public ::testing::Test {
protected:
    LayoutAndValueControlsTest() {
        Camera::SetScreenSize({1920, 1080});
        canvas = GameObject::Create("Canvas");
        canvas->ReplaceTransform<RectTransform>();
        canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) runtime.Step(1.0 / 60);
    }
    void Press(Key k) {
        InputSystem::Get().QueueKey(k, true, 0);
        Step();
        InputSystem::Get().QueueKey(k, false, 0);
        Step();
    }
    Runtime runtime;
    GameObject* canvas = nullptr;
};

TEST_F(LayoutAndValueControlsTest, AColumnSharesItsHeightByPreferredMinimumAndFlexibleSizes) {
    GameObject* column = Element("Column", canvas, {400, 1000});
    auto* group = column->AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 20, 30, 40};
    group->spacing = 5;
    group->childForceExpandHeight = false;
    group->childForceExpandWidth = false;
    group->childAlignment = ChildAlignment::UpperCenter;
    std::vector<GameObject*> rows;
    const struct {
        float minH, prefH, flexH, prefW, flexW;
    } asks[] = {{50, 100, -1, 200, -1}, {50, 100, 1, 500, -1}, {0, 100, 3, -1, 1}};
    for (const auto& a : asks) {
        GameObject* row = Element("Row", column, {0, 0});
        auto* le = row->AddComponent<LayoutElement>();
        le->minHeight = a.minH;
        le->preferredHeight = a.prefH;
        le->flexibleHeight = a.flexH;
        le->preferredWidth = a.prefW;
        le->flexibleWidth = a.flexW;
        rows.push_back(row);
    }
    Step(2);
    // Inside: 370 wide, 930 high; 300 preferred and 10 spacing leave 620 for the flexible 1 : 3.
    EXPECT_EQ(Rect(rows[0]).sizeDelta.y, 100);
    EXPECT_EQ(Rect(rows[1]).sizeDelta.y, 100 + 155);
    EXPECT_EQ(Rect(rows[2]).sizeDelta.y, 100 + 465);
    EXPECT_EQ(TopLeft(rows[0]).y, 30);
    EXPECT_EQ(TopLeft(rows[1]).y, 30 + 100 + 5);
    EXPECT_EQ(TopLeft(rows[2]).y, 30 + 100 + 5 + 255 + 5);
    // Across: the preferred width within the inside, centred; a flexible one takes all of it.
    EXPECT_EQ(Rect(rows[0]).sizeDelta.x, 200);
    EXPECT_EQ(TopLeft(rows[0]).x, 10 + (370 - 200) / 2.0f);
    EXPECT_EQ(Rect(rows[1]).sizeDelta.x, 370);
    EXPECT_EQ(Rect(rows[2]).sizeDelta.x, 370);

    // Too little room: the rows shrink from preferred towards their minimums, in proportion.
    Rect(column).sizeDelta.y = 30 + 40 + 10 + 150 + 50;  // half-way between the minimums and preferred
    Step();
    EXPECT_EQ(Rect(rows[0]).sizeDelta.y, 75);
    EXPECT_EQ(Rect(rows[1]).sizeDelta.y, 75);
    EXPECT_EQ(Rect(rows[2]).sizeDelta.y, 50);
}

TEST_F(LayoutAndValueControlsTest, ARowFitsItsWidthAndLaysOutOnlyWhenItsChildrenChange) {
    GameObject* row = Element("Row", canvas, {0, 80});
    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 10;
    group->padding = {5, 5, 0, 0};
    group->fitWidthToContent = true;
    group->childForceExpandWidth = false;
    for (float w : {100.0f, 150.0f, 50.0f})
        Element("Cell", row, {0, 0})->AddComponent<LayoutElement>()->preferredWidth = w;
    Step(2);
    EXPECT_EQ(Rect(row).sizeDelta.x, 5 + 100 + 10 + 150 + 10 + 50 + 5);
    const int laidOut = group->rebuildCount();
    Step(30);
    EXPECT_EQ(group->rebuildCount(), laidOut) << "idle frames lay nothing out";
    row->children()[1]->SetActive(false);
    Step();
    EXPECT_EQ(group->rebuildCount(), laidOut + 1);
    EXPECT_EQ(Rect(row).sizeDelta.x, 5 + 100 + 10 + 50 + 5);
    EXPECT_EQ(TopLeft(row->children()[2].get()).x, 5 + 100 + 10);
}

TEST_F(LayoutAndValueControlsTest, SlidersTogglesAndButtonsAnswerTheNavigationKeys) {
    GameObject* sliderObj = Element("Slider", canvas, {400, 40});
    Rect(sliderObj).anchoredPosition = {0, 200};
    sliderObj->AddComponent<Image>();
    auto* slider = sliderObj->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    GameObject* toggleObj = Element("Toggle", canvas, {400, 40});
    toggleObj->AddComponent<Image>();
    auto* toggle = toggleObj->AddComponent<Toggle>();
    GameObject* buttonObj = Element("Button", canvas, {400, 40});
    Rect(buttonObj).anchoredPosition = {0, -200};
    buttonObj->AddComponent<Image>();
    auto* button = buttonObj->AddComponent<Button>();
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Step(2);

    Press(Key::DOWN_ARROW);  // nothing selected: the top control
    EventSystem& events = EventSystem::Get();
    ASSERT_EQ(events.selected(), slider);
    Press(Key::RIGHT_ARROW);
    Press(Key::RIGHT_ARROW);
    Press(Key::LEFT_ARROW);
    EXPECT_EQ(values, (std::vector<float>{1, 2, 1}));
    EXPECT_EQ(events.selected(), slider) << "left and right change the value instead of moving";
    Press(Key::DOWN_ARROW);
    EXPECT_EQ(events.selected(), toggle);
    Press(Key::ENTER);
    EXPECT_TRUE(toggle->isOn());
    InputSystem::Get().QueueGamepadButton(GamepadButton::DPAD_DOWN, true, 0);  // the pad walks the same way
    Step();
    InputSystem::Get().QueueGamepadButton(GamepadButton::DPAD_DOWN, false, 0);
    Step();
    EXPECT_EQ(events.selected(), button);
    InputSystem::Get().QueueGamepadButton(GamepadButton::SOUTH, true, 0);
    Step();
    EXPECT_EQ(clicks, 1);
    Press(Key::UP_ARROW);
    Press(Key::UP_ARROW);
    EXPECT_EQ(events.selected(), slider);
    Press(Key::UP_ARROW);
    EXPECT_EQ(events.selected(), slider) << "nothing above: the selection stays";
}

}  // namespace
