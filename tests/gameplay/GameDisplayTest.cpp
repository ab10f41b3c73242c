// The play's display components on a bare runtime stepped at 100 frames per second: the score's count,
// the pop of the texts, the accuracy and comment rules, the multiplier's burst, the progress marker,
// the bars, the track announcement with the stored best, the victory display and the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "core/Stats.h"
#include "core/ValueAsset.h"
#include "engine/render/BurstEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/AccuracyText.h"
#include "gameplay/GameBackground.h"
#include "gameplay/MultiplierText.h"
#include "gameplay/PopAnimation.h"
#include "gameplay/PrecisionCommentText.h"
#include "gameplay/PrecisionCountText.h"
#include "gameplay/ProgressBar.h"
#include "gameplay/ScoreText.h"
#include "gameplay/StatsBar.h"
#include "gameplay/StreakText.h"
#include "gameplay/TrackAnnounceText.h"
#include "gameplay/VictoryPanel.h"
#include "records/Track.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"

namespace {

using Quillon::SO::FloatAsset;
using Quillon::SO::FloatReference;
using Quillon::SO::IntAsset;
using Quillon::SO::IntReference;

constexpr double FRAME = 0.01;

std::shared_ptr<FloatAsset> Float(float v) {
    auto a = std::make_shared<FloatAsset>();
    a->value = v;
    return a;
}
std::shared_ptr<IntAsset> Int(int v) {
    auto a = std::make_shared<IntAsset>();
    a->value = v;
    return a;
}

class GameDisplayTest : public testing::Test {
protected:
    void SetUp() override { SaveData::Open(save.path()); }
    void TearDown() override { SaveData::Close(); }

    // An interface object with a label (and whatever the test adds) under an authoring scope.
    template <class T>
    T* Make(const char* name, bool withText = true) {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create(name);
        obj->ReplaceTransform<engine::RectTransform>().anchoredPosition = {120, -40};
        if (withText) obj->AddComponent<engine::Text>();
        return obj->AddComponent<T>();
    }
    template <class T>
    static engine::Text& TextOf(T* c) {
        return *c->template GetComponent<engine::Text>();
    }
    // Runs frames for `seconds` of game time.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += FRAME) runtime.Step(FRAME);
    }

    testsupport::TempFolder save;
    engine::Runtime runtime;
};

TEST_F(GameDisplayTest, TheScoreCountsUpOverOneSecondFromWhatIsShown) {
    auto score = Float(0);
    auto* text = Make<ScoreText>("Score");
    text->score = FloatReference(score);
    runtime.Step(FRAME);
    EXPECT_EQ(TextOf(text).text, "0");

    score->value = 300;
    text->UpdateScore();
    Run(0.5);
    const float halfway = text->tweenScore;
    EXPECT_GT(halfway, 150.0f);  // eased out: past the middle at half time
    EXPECT_LT(halfway, 300.0f);
    // A second hit within the second starts a new count from the shown value.
    score->value = 400;
    text->UpdateScore();
    runtime.Step(FRAME);
    EXPECT_NEAR(text->tweenScore, halfway, 5.0f);
    Run(1.0);
    EXPECT_EQ(text->tweenScore, 400.0f);
    EXPECT_EQ(TextOf(text).text, "400");

    text->tweenScore = 299.9f;
    runtime.Step(FRAME);
    EXPECT_EQ(TextOf(text).text, "299");
}

TEST_F(GameDisplayTest, ThePopRunsToOneAndAHalfThenPointEightThenOne) {
    struct Case {
        float at, scale;
    } cases[] = {{0, 1}, {0.05f, 1.5f}, {0.15f, 0.8f}, {0.2f, 1.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(PopAnimation::Evaluate(1, c.at), c.scale, 1e-4f) << "at " << c.at;
    // Each step eases out from where the previous one ended.
    EXPECT_GT(PopAnimation::Evaluate(1, 0.025f), 1.25f);
    EXPECT_LT(PopAnimation::Evaluate(1, 0.1f), 1.15f);

    // On a streak label, in frames: the pop starts in the frame after the hit.
    auto streak = Int(7);
    auto* text = Make<StreakText>("Streak");
    text->streak = IntReference(streak);
    runtime.Step(FRAME);
    EXPECT_EQ(TextOf(text).text, "");
    text->PopOut();
    EXPECT_EQ(TextOf(text).text, "7");
    auto scale = [&] { return text->transform().localScale().x; };
    Run(0.05);
    EXPECT_NEAR(scale(), 1.5f, 0.02f);
    Run(0.1);
    EXPECT_NEAR(scale(), 0.8f, 0.02f);
    Run(0.05);
    EXPECT_NEAR(scale(), 1.0f, 0.02f);
    EXPECT_FALSE(text->IsPopping());
    text->Missed();
    EXPECT_EQ(TextOf(text).text, "Missed");
}

TEST_F(GameDisplayTest, AccuracyIsTheShareOfNotesHit) {
    struct Case {
        int perfect, good, fair, missed;
        const char* shown;
    } cases[] = {{3, 1, 0, 1, "80.0%"}, {0, 0, 0, 0, "0.0%"}, {0, 0, 0, 4, "0.0%"}, {1, 1, 1, 0, "100.0%"},
                 {39, 0, 0, 1, "97.5%"}, {1, 0, 0, 2, "33.3%"}};
    auto* text = Make<AccuracyText>("Accuracy");
    auto perfect = Int(0), good = Int(0), fair = Int(0), missed = Int(0);
    text->perfect = IntReference(perfect);
    text->good = IntReference(good);
    text->fair = IntReference(fair);
    text->missed = IntReference(missed);
    runtime.Step(FRAME);
    EXPECT_EQ(TextOf(text).text, "");  // before any note
    for (const Case& c : cases) {
        perfect->value = c.perfect;
        good->value = c.good;
        fair->value = c.fair;
        missed->value = c.missed;
        text->UpdateAccuracy();
        EXPECT_EQ(TextOf(text).text, c.shown);
    }
}

TEST_F(GameDisplayTest, TheCommentFollowsTheRuleLimits) {
    GameRuleSetting rules;
    rules.perfectLimit = 0.15f;
    rules.goodLimit = 0.4f;
    struct Case {
        float offset;
        const char* comment;
    } cases[] = {{0, "Perfect!"}, {0.15f, "Perfect!"}, {0.16f, "Good!"}, {0.4f, "Good!"}, {0.41f, "Fair!"}, {0.75f, "Fair!"}};
    auto precision = Float(0);
    auto* text = Make<PrecisionCommentText>("Comment");
    text->gameRuleSetting = rules;
    text->lastPrecision = FloatReference(precision);
    runtime.Step(FRAME);
    for (const Case& c : cases) {
        precision->value = c.offset;
        text->PopOut();
        EXPECT_EQ(TextOf(text).text, c.comment) << "offset " << c.offset;
    }
    text->NoComment();
    EXPECT_EQ(TextOf(text).text, "");
}

TEST_F(GameDisplayTest, TheMultiplierShowsXAndBurstsOnlyWithEffects) {
    for (int vfx : {1, 2, 0}) {
        SCOPED_TRACE(vfx);
        SaveData::Store().SaveInt(ToKey(PersistIdentifier::SETTING_VFX), vfx);
        auto multiplier = Int(3);
        auto* text = Make<MultiplierText>("Multiplier");
        engine::BurstEffect* burst = nullptr;
        {
            engine::AuthoringScope scope;
            burst = engine::GameObject::Create("Burst")->AddComponent<engine::BurstEffect>();
            burst->presets = {engine::BurstPreset{}};
        }
        text->multiplier = IntReference(multiplier);
        text->burstEffect = burst;
        runtime.Step(FRAME);
        EXPECT_EQ(TextOf(text).text, "");
        auto* rect = dynamic_cast<engine::RectTransform*>(&text->transform());
        rect->anchoredPosition = {500, 500};  // moved by someone: the pop puts it back
        text->PopOut();
        EXPECT_EQ(TextOf(text).text, "X3");
        EXPECT_EQ(rect->anchoredPosition.x, 120.0f);
        EXPECT_EQ(rect->anchoredPosition.y, -40.0f);
        EXPECT_EQ(burst->playedCount(), vfx != 0 ? 1 : 0);
    }
}

TEST_F(GameDisplayTest, TheProgressMarkerRunsFromStartXToEndX) {
    struct Case {
        float progress, x;
    } cases[] = {{-0.5f, -300}, {0, -300}, {0.25f, -150}, {1, 300}, {2, 300}};
    auto progress = Float(0);
    auto* bar = Make<ProgressBar>("Progress", false);
    bar->trackProgress = FloatReference(progress);
    bar->startX = -300;
    bar->endX = 300;
    for (const Case& c : cases) {
        progress->value = c.progress;
        runtime.Step(FRAME);
        EXPECT_FLOAT_EQ(dynamic_cast<engine::RectTransform&>(bar->transform()).anchoredPosition.x, c.x);
        EXPECT_FLOAT_EQ(dynamic_cast<engine::RectTransform&>(bar->transform()).anchoredPosition.y, -40);
    }
}

TEST_F(GameDisplayTest, ABarShowsValueOverAHundredAndMovesAtItsRate) {
    auto health = Int(50);
    StatsBar* bar = nullptr;
    {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create("Health");
        obj->ReplaceTransform<engine::RectTransform>();
        obj->AddComponent<engine::Image>()->type = engine::ImageType::Filled;
        bar = obj->AddComponent<StatsBar>();
        bar->statsReference = IntReference(health);
        bar->fillColor = {1, 0, 0, 1};
        bar->lerpTimeScale = 0.5f;
    }
    runtime.Step(FRAME);
    auto* image = bar->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(bar->ratio, 0.5f);
    EXPECT_EQ(image->color.g, 0.0f);
    health->value = 30;  // damage: 0.2 to lose at 0.5 per second takes 0.4 s
    Run(0.2);
    EXPECT_NEAR(image->fillAmount, 0.4f, 0.006f);
    Run(0.3);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.3f);
    health->value = 100;
    Run(2);
    EXPECT_FLOAT_EQ(image->fillAmount, 1.0f);
}

TEST_F(GameDisplayTest, TheAnnouncementShowsTheStoredBestOfTheTrack) {
    struct Case {
        const char* stored;  // null: never played
        const char* score;
        const char* accuracy;
        const char* streak;
    } cases[] = {{nullptr, "0", "0.0%", "0"},
                 {"{\"trackIdentifier\":\"riff\",\"score\":1000,\"grade\":3,\"maxStreak\":40,\"perfect\":3,\"good\":1,"
                  "\"fair\":0,\"missed\":1}",
                  "1000", "80.0%", "40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        if (c.stored) SaveData::Store().SaveString("stats_riff", c.stored);
        TrackAnnounceText* card = nullptr;
        engine::Text* texts[5];
        {
            engine::AuthoringScope scope;
            engine::GameObject* obj = engine::GameObject::Create("Announce");
            obj->ReplaceTransform<engine::RectTransform>();
            obj->AddComponent<engine::CanvasGroup>();
            card = obj->AddComponent<TrackAnnounceText>();
            for (auto*& t : texts) t = engine::GameObject::Create("t", obj)->AddComponent<engine::Text>();
            card->artistText = texts[0];
            card->trackText = texts[1];
            card->highestScoreText = texts[2];
            card->accuracyText = texts[3];
            card->maxStreakText = texts[4];
        }
        runtime.Step(FRAME);
        EXPECT_EQ(card->GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
        Track track;
        track.identifier = "riff";
        track.artist = "Iron Lung";
        track.title = "Riff";
        card->Populate(track);
        EXPECT_EQ(texts[0]->text, "Iron Lung");
        EXPECT_EQ(texts[1]->text, "Riff");
        EXPECT_EQ(texts[2]->text, c.score);
        EXPECT_EQ(texts[3]->text, c.accuracy);
        EXPECT_EQ(texts[4]->text, c.streak);
    }
}

// A panel with an event counter and the time of its raise.
struct Panel {
    template <class T>
    static T* Build(std::shared_ptr<Quillon::SO::GameEvent> finished, int* raises) {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create("Panel");
        obj->ReplaceTransform<engine::RectTransform>();
        obj->AddComponent<engine::CanvasGroup>();
        auto* listener = obj->AddComponent<Quillon::SO::GameEventListener>();
        listener->gameEvent = finished;
        listener->response.Add([raises] { ++*raises; });
        return obj->AddComponent<T>();
    }
};

TEST_F(GameDisplayTest, TheVictoryFadesInHoldsFadesOutAndThenReportsItsEnd) {
    for (bool record : {true, false}) {
        SCOPED_TRACE(record);
        auto finished = std::make_shared<Quillon::SO::GameEvent>("victoryPanelFinishEvent");
        int raises = 0;
        auto* victory = Panel::Build<VictoryPanel>(finished, &raises);
        engine::Text* text = nullptr;
        {
            engine::AuthoringScope scope;
            text = engine::GameObject::Create("Text", &victory->gameObject())->AddComponent<engine::Text>();
        }
        victory->text = text;
        victory->victoryPanelFinishEvent = finished;
        runtime.Step(FRAME);
        auto alpha = [&] { return victory->GetComponent<engine::CanvasGroup>()->alpha; };
        EXPECT_EQ(alpha(), 0.0f);
        victory->Show(record);
        EXPECT_EQ(text->text, Localization::GetText(record ? WordIDs::GAME_NEW_RECORD : WordIDs::GAME_VICTORY));
        Run(1.0);
        EXPECT_GT(alpha(), 0.5f);
        EXPECT_LT(alpha(), 1.0f);
        Run(1.05);
        EXPECT_EQ(alpha(), 1.0f);
        Run(1.9);  // 3.95 s: still held
        EXPECT_EQ(alpha(), 1.0f);
        Run(1.9);  // 5.85 s: nearly faded
        EXPECT_GT(alpha(), 0.0f);
        EXPECT_EQ(raises, 0);
        Run(0.2);  // 6.05 s
        EXPECT_EQ(alpha(), 0.0f);
        EXPECT_EQ(raises, 1);
        Run(1.0);
        EXPECT_EQ(raises, 1);
    }
}

TEST_F(GameDisplayTest, TheCountsShowWhenTheirLabelIsEnabled) {
    auto perfect = Int(12);
    PrecisionCountText* count = nullptr;
    {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create("Perfect");
        obj->ReplaceTransform<engine::RectTransform>();
        obj->AddComponent<engine::Text>();
        count = obj->AddComponent<PrecisionCountText>();
        count->precision = IntReference(perfect);
    }
    runtime.Step(FRAME);
    EXPECT_EQ(TextOf(count).text, "12");
    perfect->value = 30;
    runtime.Step(FRAME);
    EXPECT_EQ(TextOf(count).text, "12");  // only when enabled
    count->gameObject().SetActive(false);
    count->gameObject().SetActive(true);
    EXPECT_EQ(TextOf(count).text, "30");
}

TEST_F(GameDisplayTest, TheBackgroundGrowsOnNotchedScreensAndShowsTheWorldsPicture) {
    struct Case {
        float width, height;
        float scale;
    } cases[] = {{2436, 1125, 1.4f}, {2688, 1242, 1.4f}, {1920, 1080, 1}, {2048, 1536, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        engine::Camera::SetScreenSize({c.width, c.height});
        GameBackground* background = nullptr;
        {
            engine::AuthoringScope scope;
            engine::GameObject* obj = engine::GameObject::Create("Background");
            obj->AddComponent<engine::SpriteRenderer>();
            background = obj->AddComponent<GameBackground>();
        }
        runtime.Step(FRAME);
        EXPECT_FLOAT_EQ(background->transform().localScale().x, c.scale);
        EXPECT_FLOAT_EQ(background->transform().localScale().y, c.scale);
    }
    engine::Camera::SetScreenSize({1920, 1080});

    // With the shell, the world's picture.
    auto picture = std::make_shared<engine::Sprite>();
    picture->texture = "world_background";
    auto world = std::make_shared<World>();
    world->backgroundSprite = picture;
    auto track = std::make_shared<Track>();
    track->world = world;
    GameBackground* background = nullptr;
    {
        engine::AuthoringScope scope;
        engine::GameObject::Create("Shell")->AddComponent<GameManager>()->selectedTrack = track;
        engine::GameObject* obj = engine::GameObject::Create("Background");
        obj->AddComponent<engine::SpriteRenderer>();
        background = obj->AddComponent<GameBackground>();
    }
    runtime.Step(FRAME);
    EXPECT_EQ(background->GetComponent<engine::SpriteRenderer>()->sprite, picture);
}

}  // namespace
