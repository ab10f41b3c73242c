// The canvases the interface is laid out from: every enabled one on an active object of the active or
// persistent scene, one inside another enabled canvas counted as part of it, in sorting order with ties
// in the order a walk of the scenes meets them (not the order they were made in).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace {

using namespace engine;

Canvas* AddCanvas(GameObject* obj, int sortingOrder = 0) {
    Canvas* canvas = obj->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

std::vector<std::string> LaidOutCanvases() {
    std::vector<Canvas*> canvases;
    UiLayout::CollectCanvases(canvases);
    UiLayout::SortCanvases(canvases);
    std::vector<std::string> names;
    for (const Canvas* c : canvases) names.push_back(c->gameObject().name());
    return names;
}

TEST(UiLayoutTest, CanvasesComeInSortingOrderThenSceneOrderAndNestedOnesBelongToTheOuter) {
    Runtime runtime;
    // Made before the roots it ends up under, so the order made differs from the scene's order.
    GameObject* moved = GameObject::Create("Moved");
    AddCanvas(moved);
    GameObject* persistent = GameObject::Create("Persistent");
    AddCanvas(persistent);
    SceneManager::DontDestroyOnLoad(persistent);
    GameObject* first = GameObject::Create("First");
    AddCanvas(first);
    AddCanvas(GameObject::Create("InsideFirst", first), -5);  // part of First
    GameObject* plain = GameObject::Create("Plain");
    moved->SetParent(plain);
    GameObject* disabledOuter = GameObject::Create("DisabledOuter", plain);
    AddCanvas(disabledOuter)->SetEnabled(false);
    AddCanvas(GameObject::Create("UnderDisabled", disabledOuter));
    GameObject* inactive = GameObject::Create("Inactive");
    AddCanvas(inactive);
    inactive->SetActive(false);
    AddCanvas(GameObject::Create("Behind"), -1);
    AddCanvas(GameObject::Create("InFront"), 3);

    EXPECT_EQ(LaidOutCanvases(), (std::vector<std::string>{"Behind", "First", "Moved", "UnderDisabled",
                                                           "Persistent", "InFront"}));

    // A canvas that goes away is no longer laid out.
    GameObject::Destroy(first);
    runtime.Step(1.0 / 60);
    EXPECT_EQ(LaidOutCanvases(),
              (std::vector<std::string>{"Behind", "Moved", "UnderDisabled", "Persistent", "InFront"}));
}

TEST(UiLayoutTest, EveryEnabledGraphicOfAnObjectTakesTheObjectsGroupWhereverTheGroupSits) {
    Runtime runtime;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->ReplaceTransform<RectTransform>();
    AddCanvas(canvas);
    for (int graphics : {3, 12}) {  // a few, and more than are gathered in one look
        SCOPED_TRACE(std::to_string(graphics) + " graphics");
        GameObject* obj = GameObject::Create("Panel", canvas);
        obj->ReplaceTransform<RectTransform>();
        std::vector<Graphic*> expected;
        for (int i = 0; i < graphics; ++i) {
            Image* image = obj->AddComponent<Image>();
            if (i == 1) {
                image->SetEnabled(false);
                continue;
            }
            expected.push_back(image);
        }
        obj->AddComponent<CanvasGroup>()->alpha = 0.5f;  // after the graphics, still applies to them
        std::vector<UiElement> elements;
        UiLayout::Collect(*canvas->GetComponent<Canvas>(), {1920, 1080}, elements);
        std::vector<Graphic*> got;
        for (const UiElement& e : elements) {
            got.push_back(e.graphic);
            EXPECT_FLOAT_EQ(e.alpha, 0.5f);
        }
        EXPECT_EQ(got, expected);
        obj->SetActive(false);
    }
}

}  // namespace
