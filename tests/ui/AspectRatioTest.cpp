// The screen-shape tests and the corrections that run once at start for the shape they handle.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "ui/AspectCamera.h"
#include "ui/AspectChange.h"
#include "ui/AspectImageSize.h"
#include "ui/AspectGlow.h"
#include "ui/AspectLayoutElement.h"
#include "ui/AspectSpacing.h"
#include "engine/render/GlowEffect.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui/AspectRatio.h"
#include "ui/AspectTransform.h"

namespace {

struct Shape {
    const char* what;
    float width, height;
    bool wide, is43, notch, ultraWide;
};

const Shape SHAPES[] = {
    {"16:9", 1920, 1080, true, false, false, false},
    {"1.88, just past 16:9", 1880, 1000, false, false, false, false},
    {"18:9", 2160, 1080, true, false, false, false},
    {"20:9", 2400, 1080, true, false, true, false},
    {"2436 x 1125", 2436, 1125, true, false, true, false},
    {"1792 x 828", 1792, 828, true, false, true, false},
    {"21:9 (3440 x 1440)", 3440, 1440, true, false, false, true},
    {"4:3 (2048 x 1536)", 2048, 1536, false, true, false, false},
    {"3:2", 1500, 1000, false, false, false, false},
    {"1600 x 1000", 1600, 1000, false, false, false, false},
    {"square", 1000, 1000, false, false, false, false},
    {"portrait 9:16", 1080, 1920, false, false, false, false},
};

TEST(AspectRatioTest, EachPredicateMatchesItsShapesWithinATenth) {
    for (const Shape& s : SHAPES) {
        SCOPED_TRACE(s.what);
        engine::Camera::SetScreenSize({s.width, s.height});
        EXPECT_EQ(AspectRatio::IsWideRatio(), s.wide);
        EXPECT_EQ(AspectRatio::Is43(), s.is43);
        EXPECT_EQ(AspectRatio::IsIphoneNotch(), s.notch);
        EXPECT_EQ(AspectRatio::IsUltraWide(), s.ultraWide);
    }
    engine::Camera::SetScreenSize({1920, 1080});
    // Strictly less than a tenth: the edges of the 16:9 band.
    EXPECT_TRUE(AspectRatio::IsWideRatio(16.0f / 9.0f + 0.099f));
    EXPECT_FALSE(AspectRatio::IsWideRatio(1.88f));
    EXPECT_TRUE(AspectRatio::IsWideRatio(1.91f));
    EXPECT_FALSE(AspectRatio::IsIphoneNotch(2.0f));
}

// Records which correction ran.
class RecordingChange : public AspectChange {
public:
    void Resolve43() override { ++resolved43; }
    void ResolveIphoneNotch() override { ++resolvedNotch; }
    int resolved43 = 0, resolvedNotch = 0;
};

TEST(AspectRatioTest, CorrectionsRunOnceAtStartForTheShapeTheyHandle) {
    struct Case {
        const char* what;
        float width, height;
        int resolved43, resolvedNotch;
        float cameraSize;
        bool moved;
    } cases[] = {{"4:3", 2048, 1536, 1, 0, 7.2f, true},       {"notch", 2436, 1125, 0, 1, 5, false},
                 {"20:9", 2400, 1080, 0, 1, 5, false},       {"2:1", 2160, 1080, 0, 0, 5, false},
                 {"ultra-wide", 3440, 1440, 0, 1, 5, false}, {"1600 x 1000", 1600, 1000, 0, 0, 7.2f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime runtime;
        engine::Camera::SetScreenSize({c.width, c.height});
        RecordingChange* change = nullptr;
        AspectImageSize* size = nullptr;
        engine::Camera* camera = nullptr;
        AspectTransform* move = nullptr;
        engine::LayoutElement* element = nullptr;
        engine::VerticalLayoutGroup* column = nullptr;
        engine::GlowEffect* glow = nullptr;
        {
            engine::AuthoringScope scope;
            change = engine::GameObject::Create("change")->AddComponent<RecordingChange>();
            engine::GameObject* image = engine::GameObject::Create("image");
            image->ReplaceTransform<engine::RectTransform>().sizeDelta = {100, 100};
            size = image->AddComponent<AspectImageSize>();
            size->size43 = {43, 43};
            size->sizeForIphoneNotch = {21, 21};
            engine::GameObject* cam = engine::GameObject::Create("camera");
            camera = cam->AddComponent<engine::Camera>();
            cam->AddComponent<AspectCamera>();
            move = engine::GameObject::Create("moved")->AddComponent<AspectTransform>();
            move->correctedPosition = {1, 2, 0};
            // A column whose spacing and one row's preferred size change with the shape.
            engine::GameObject* columnObj = engine::GameObject::Create("column");
            columnObj->ReplaceTransform<engine::RectTransform>();
            column = columnObj->AddComponent<engine::VerticalLayoutGroup>();
            column->spacing = 10;
            auto* spacing = columnObj->AddComponent<AspectSpacing>();
            spacing->spacing43 = 4;
            spacing->spacingForIphoneNotch = 20;
            engine::GameObject* row = engine::GameObject::Create("row", columnObj);
            row->ReplaceTransform<engine::RectTransform>();
            element = row->AddComponent<engine::LayoutElement>();
            element->preferredHeight = 50;
            auto* rowSize = row->AddComponent<AspectLayoutElement>();
            rowSize->size43 = {300, 43};
            rowSize->sizeForIphoneNotch = {500, 21};
            engine::GameObject* glowing = engine::GameObject::Create("glowing");
            glow = glowing->AddComponent<engine::GlowEffect>();
            auto* aspectGlow = glowing->AddComponent<AspectGlow>();
            aspectGlow->correctedBrightness = 1;
            aspectGlow->correctedOutlineWidth = 3;
        }
        runtime.Step(0.01);
        runtime.Step(0.01);
        EXPECT_EQ(change->resolved43, c.resolved43);
        EXPECT_EQ(change->resolvedNotch, c.resolvedNotch);
        const float expectedSize = c.resolved43 ? 43.0f : c.resolvedNotch ? 21.0f : 100.0f;
        EXPECT_EQ(dynamic_cast<engine::RectTransform&>(size->transform()).sizeDelta.x, expectedSize);
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.cameraSize);
        EXPECT_EQ(move->transform().position().y, c.moved ? 2.0f : 0.0f);
        EXPECT_EQ(element->preferredHeight, c.resolved43 ? 43.0f : c.resolvedNotch ? 21.0f : 50.0f);
        EXPECT_EQ(column->spacing, c.resolved43 ? 4.0f : c.resolvedNotch ? 20.0f : 10.0f);
        // The wide-only glow correction follows the camera's.
        EXPECT_EQ(glow->outlineWidth, c.moved ? 3 : 0);
        EXPECT_EQ(glow->glowBrightness, c.moved ? 1.0f : 2.0f);
    }
    engine::Camera::SetScreenSize({1920, 1080});
}

}  // namespace
