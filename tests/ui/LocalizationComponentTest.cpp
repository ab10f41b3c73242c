// The fixed-label component: a LocalizedText fills its label at start and follows language changes.
#include <gtest/gtest.h>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"
#include "ui/ILocalizationComponent.h"
#include "ui/Localization.h"
#include "ui/LocalizedText.h"

using engine::GameObject;

namespace {

class LocalizationComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(Localization::Load());
        Localization::SetCurrentLanguage(SupportedLanguages::English);
    }
    void TearDown() override { Localization::SetCurrentLanguage(SupportedLanguages::English); }

    // A label object with a LocalizedText for `id`, as an authored screen builds it.
    std::pair<engine::Text*, LocalizedText*> MakeLabel(WordIDs id) {
        GameObject* obj = GameObject::Create("label");
        auto* text = obj->AddComponent<engine::Text>();
        auto* localized = obj->AddComponent<LocalizedText>();
        localized->wordId = id;
        return {text, localized};
    }
    static std::string TextIn(SupportedLanguages language, WordIDs id) {
        return Localization::Table().TextsOf(LanguageCode(language)).at(std::string(ToName(id)));
    }
    engine::Runtime runtime;
};

TEST_F(LocalizationComponentTest, LabelIsLocalizedAtStart) {
    Localization::SetCurrentLanguage(SupportedLanguages::French);
    auto [text, localized] = MakeLabel(WordIDs::LEADERBOARD);
    EXPECT_TRUE(text->text.empty());
    runtime.Step(0.016);
    EXPECT_EQ(text->text, TextIn(SupportedLanguages::French, WordIDs::LEADERBOARD));
}

TEST_F(LocalizationComponentTest, EveryLiveLabelFollowsALanguageChange) {
    auto [play, playLocalized] = MakeLabel(WordIDs::PLAY);
    auto [shop, shopLocalized] = MakeLabel(WordIDs::SHOP);
    runtime.Step(0.016);
    for (SupportedLanguages language :
         {SupportedLanguages::Japanese, SupportedLanguages::Russian, SupportedLanguages::English}) {
        Localization::SetCurrentLanguage(language);
        EXPECT_EQ(play->text, TextIn(language, WordIDs::PLAY)) << ToName(language);
        EXPECT_EQ(shop->text, TextIn(language, WordIDs::SHOP)) << ToName(language);
    }
}

TEST_F(LocalizationComponentTest, DisabledLabelCatchesUpWhenEnabledAndDestroyedOneIsForgotten) {
    auto [text, localized] = MakeLabel(WordIDs::SETTINGS);
    runtime.Step(0.016);
    localized->gameObject().SetActive(false);
    Localization::SetCurrentLanguage(SupportedLanguages::German);
    EXPECT_EQ(text->text, TextIn(SupportedLanguages::English, WordIDs::SETTINGS));
    localized->gameObject().SetActive(true);
    EXPECT_EQ(text->text, TextIn(SupportedLanguages::German, WordIDs::SETTINGS));

    GameObject::Destroy(&localized->gameObject());
    runtime.Step(0.016);
    Localization::SetCurrentLanguage(SupportedLanguages::Spanish);  // must not reach the destroyed label
}

TEST_F(LocalizationComponentTest, RefreshFetchesAgainThroughTheInterface) {
    auto [text, localized] = MakeLabel(WordIDs::CLOSE);
    runtime.Step(0.016);
    text->text = "stale";
    static_cast<ILocalizationComponent*>(localized)->Refresh();
    EXPECT_EQ(text->text, TextIn(SupportedLanguages::English, WordIDs::CLOSE));
}

TEST_F(LocalizationComponentTest, AuthoredLabelElsewhereIsFilled) {
    GameObject* button = GameObject::Create("button");
    GameObject* caption = GameObject::Create("caption", button);
    auto* text = caption->AddComponent<engine::Text>();
    auto* localized = button->AddComponent<LocalizedText>();
    localized->wordId = WordIDs::RESTART;
    localized->label = text;
    runtime.Step(0.016);
    EXPECT_EQ(text->text, TextIn(SupportedLanguages::English, WordIDs::RESTART));
}

}  // namespace
