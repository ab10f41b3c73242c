// The entry gate's timings on the frame clock and its door positions per screen shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameEventListener.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "core/SharedAssets.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TempFolder.h"
#include "ui/TransitionGate.h"

namespace {

constexpr double FRAME = 1.0 / 100;

struct Gate {
    Gate() {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create("Gate");
        obj->ReplaceTransform<engine::RectTransform>();
        gate = obj->AddComponent<TransitionGate>();
        for (auto* door : {&gate->leftGate, &gate->rightGate, &gate->gateLight}) {
            engine::GameObject* d = engine::GameObject::Create("door", obj);
            d->ReplaceTransform<engine::RectTransform>();
            d->AddComponent<engine::Image>();
            *door = d;
        }
        gate->gateOpenedEvent = std::make_shared<Quillon::SO::GameEvent>("opened");
        gate->gateClosedEvent = std::make_shared<Quillon::SO::GameEvent>("closed");
        for (auto [channel, at] :
             {std::pair{gate->gateOpenedEvent, &openedAt}, std::pair{gate->gateClosedEvent, &closedAt}}) {
            auto* listener = obj->AddComponent<Quillon::SO::GameEventListener>();
            listener->gameEvent = channel;
            double* stamp = at;
            listener->response.Add([stamp, this] { *stamp = time; });
        }
    }
    // Runs frames until `seconds` of game time have passed since the call.
    void Run(engine::Runtime& runtime, double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += FRAME) {
            runtime.Step(FRAME);
            time += FRAME;
        }
    }
    float X(const engine::Ref<engine::GameObject>& door) const {
        return dynamic_cast<engine::RectTransform&>(door->transform()).anchoredPosition.x;
    }
    TransitionGate* gate;
    double time = 0;  // seconds since the call under test
    double openedAt = -1, closedAt = -1;
};

TEST(TransitionGateTest, OpeningAndClosingRaiseTheirEventsOnTime) {
    struct Case {
        const char* what;
        float delay;  // < 0: CloseGate
        double eventAt;
    } cases[] = {{"OpenGate", 0, 3.0}, {"OpenGateWithDelay(2)", 2, 5.0}, {"CloseGate", -1, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime runtime;
        engine::Camera::SetScreenSize({1920, 1080});
        Gate g;
        runtime.Step(FRAME);  // the gate starts
        g.time = 0;
        if (c.delay < 0) {
            g.gate->CloseGate();
        } else if (c.delay == 0) {
            g.gate->OpenGate();
        } else {
            g.gate->OpenGateWithDelay(c.delay);
        }
        g.Run(runtime, c.eventAt + 0.2);
        const double at = c.delay < 0 ? g.closedAt : g.openedAt;
        EXPECT_NEAR(at, c.eventAt, 2.5 * FRAME);
        if (c.delay < 0) {
            EXPECT_EQ(g.X(g.gate->leftGate), 0.0f);
            EXPECT_EQ(g.X(g.gate->rightGate), 0.0f);
            EXPECT_FLOAT_EQ(g.gate->gateLight->GetComponent<engine::Image>()->color.a, g.gate->lightColor.a);
        } else {
            EXPECT_EQ(g.X(g.gate->leftGate), -960.0f);
            EXPECT_EQ(g.X(g.gate->rightGate), 960.0f);
            EXPECT_FLOAT_EQ(g.gate->gateLight->GetComponent<engine::Image>()->color.a, 0.0f);
        }
    }
}

TEST(TransitionGateTest, TheDoorsStayShutWhileTheLightFlaresThenSlideApart) {
    engine::Runtime runtime;
    engine::Camera::SetScreenSize({1920, 1080});
    Gate g;
    runtime.Step(FRAME);
    g.gate->OpenGate();
    g.Run(runtime, 0.5);
    EXPECT_EQ(g.X(g.gate->leftGate), 0.0f);
    EXPECT_NEAR(g.gate->gateLight->GetComponent<engine::Image>()->color.a, g.gate->lightColor.a, 0.01f);
    g.Run(runtime, 0.95);
    EXPECT_EQ(g.X(g.gate->leftGate), 0.0f);
    g.Run(runtime, 0.8);
    EXPECT_LT(g.X(g.gate->leftGate), -100.0f);
    EXPECT_GT(g.X(g.gate->leftGate), -960.0f);
    EXPECT_LT(g.openedAt, 0);
}

TEST(TransitionGateTest, TheLightIsAGlowInThePalettesColourNeverAFullScreenFlash) {
    engine::Runtime runtime;
    engine::Camera::SetScreenSize({1920, 1080});
    Gate g;
    runtime.Step(FRAME);
    auto* light = g.gate->gateLight->GetComponent<engine::Image>();
    light->color = g.gate->lightColor.WithAlpha(0);  // as the scenes author it
    g.gate->OpenGate();
    float brightest = 0;
    for (int i = 0; i < 300; ++i) {
        g.Run(runtime, FRAME);
        const engine::Color c = g.gate->gateLight->GetComponent<engine::Image>()->color;
        brightest = std::max(brightest, c.a);
        EXPECT_FALSE(c.a > 0 && c.r == 1 && c.g == 0 && c.b == 0) << "never pure red";
    }
    EXPECT_GT(brightest, 0.0f);
    EXPECT_LE(brightest, 0.25f) << "over the doors it only glows";
}

TEST(TransitionGateTest, WithReducedFlashingTheLightNeverShowsAndTheTimingsStay) {
    testsupport::TempFolder folder;
    SaveData::Open(folder.path());
    SaveData::Store().SaveInt(ToKey(PersistIdentifier::SETTING_REDUCE_FLASHING), 1);
    {
        engine::Runtime runtime;
        engine::Camera::SetScreenSize({1920, 1080});
        Gate g;
        runtime.Step(FRAME);
        g.gate->gateLight->GetComponent<engine::Image>()->color = g.gate->lightColor.WithAlpha(0);
        g.gate->OpenGate();
        float brightest = 0;
        for (int i = 0; i < 350; ++i) {
            g.Run(runtime, FRAME);
            brightest = std::max(brightest, g.gate->gateLight->GetComponent<engine::Image>()->color.a);
        }
        EXPECT_EQ(brightest, 0.0f);
        EXPECT_NEAR(g.openedAt, 3.0, 0.02);
    }
    SaveData::Close();
}

TEST(TransitionGateTest, OnAFourByThreeScreenTheDoorsCloseAndOpenWider) {
    engine::Runtime runtime;
    engine::Camera::SetScreenSize({2048, 1536});
    Gate g;
    runtime.Step(FRAME);
    EXPECT_TRUE(g.gate->is43ratio);
    EXPECT_EQ(g.X(g.gate->leftGate), -320.0f);
    EXPECT_EQ(g.X(g.gate->rightGate), 320.0f);
    EXPECT_EQ(dynamic_cast<engine::RectTransform&>(g.gate->gateLight->transform()).sizeDelta,
              engine::Vector2(2560, 1440));
    g.gate->OpenGate();
    g.Run(runtime, 3.2);
    EXPECT_EQ(g.X(g.gate->leftGate), -1280.0f);
    EXPECT_EQ(g.X(g.gate->rightGate), 1280.0f);
    g.gate->CloseGate();
    g.Run(runtime, 2.2);
    EXPECT_EQ(g.X(g.gate->leftGate), -320.0f);
    EXPECT_EQ(g.X(g.gate->rightGate), 320.0f);
    engine::Camera::SetScreenSize({1920, 1080});
}

}  // namespace
