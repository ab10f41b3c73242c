// The download panel's text in the player's locale, its bar that fills no faster than 5 per second,
// and the popup's size text.
#include <gtest/gtest.h>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/DownloadPanel.h"
#include "ui/DownloadPopupPanel.h"
#include "ui/Localization.h"

namespace {

constexpr double FRAME = 1.0 / 100;

struct Panel {
    Panel() {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create("DownloadPanel");
        obj->ReplaceTransform<engine::RectTransform>();
        panel = obj->AddComponent<DownloadPanel>();
        panel->downloadText = obj->AddComponent<engine::Text>();
        engine::GameObject* bar = engine::GameObject::Create("Bar", obj);
        bar->ReplaceTransform<engine::RectTransform>();
        panel->image = bar->AddComponent<engine::Image>();
        panel->image->type = engine::ImageType::Filled;
    }
    DownloadPanel* panel;
};

class DownloadPanelTest : public testing::Test {
protected:
    void TearDown() override { Localization::SetCurrentLanguage(SupportedLanguages::English); }
    engine::Runtime runtime;
};

TEST_F(DownloadPanelTest, TextShowsPercentAndMegabytesInThePlayersLocale) {
    struct Case {
        SupportedLanguages language;
        float progress;
        const char* text;
    } cases[] = {
        {SupportedLanguages::English, 0.0f, "Downloading new content 0.0% (0.00MB/12.35MB)"},
        {SupportedLanguages::English, 0.5f, "Downloading new content 50.0% (6.17MB/12.35MB)"},
        {SupportedLanguages::German, 0.5f, "Neue Inhalte werden geladen 50,0% (6,17MB/12,35MB)"},
        {SupportedLanguages::French, 1.0f, "Téléchargement du nouveau contenu 100,0% (12,35MB/12,35MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Localization::SetCurrentLanguage(c.language);
        Panel p;
        p.panel->SetDownloadSize(12345678);
        p.panel->SetText(c.progress);
        EXPECT_EQ(p.panel->downloadText->text, c.text);
    }
    Localization::SetCurrentLanguage(SupportedLanguages::German);
    Panel p;
    p.panel->ShowCompletedText();
    EXPECT_EQ(p.panel->downloadText->text, "Download abgeschlossen!");
}

TEST_F(DownloadPanelTest, BarMovesTowardTheProgressByAtMostFivePerSecond) {
    struct Step {
        float progress;
        int frames;
        float ratio;  // after those frames
    } steps[] = {
        {0.5f, 1, 0.05f},  // one frame of 0.01 s: 0.05 at most
        {0.5f, 9, 0.5f},   // reaches the progress after 0.1 s and stays there
        {0.5f, 5, 0.5f},
        {1.0f, 4, 0.7f},   // a jump of the progress still fills at the capped speed
        {1.0f, 20, 1.0f},
        {0.2f, 2, 0.9f},   // and falls back no faster either
    };
    Panel p;
    p.panel->SetDownloadSize(1000000);
    for (const Step& s : steps) {
        for (int i = 0; i < s.frames; ++i) {
            runtime.Step(FRAME);
            p.panel->SetText(s.progress);
        }
        EXPECT_NEAR(p.panel->ratio, s.ratio, 1e-4f) << "toward " << s.progress;
        EXPECT_FLOAT_EQ(p.panel->image->fillAmount, p.panel->ratio);
    }
}

TEST_F(DownloadPanelTest, PopupGivesTheSizeInMegabytesGroupedInThePlayersLocale) {
    struct Case {
        SupportedLanguages language;
        int64_t bytes;
        const char* text;
    } cases[] = {
        {SupportedLanguages::English, 12345678, "Download required: (12.35MB)"},
        {SupportedLanguages::English, 1234567890, "Download required: (1,234.57MB)"},
        {SupportedLanguages::German, 12345678, "Download erforderlich: (12,35MB)"},
        {SupportedLanguages::German, 1234567890, "Download erforderlich: (1.234,57MB)"},
        {SupportedLanguages::French, 12345678, "Téléchargement requis: (12,35MB)"},
        {SupportedLanguages::French, 1234567890, "Téléchargement requis: (1\u202f234,57MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Localization::SetCurrentLanguage(c.language);
        EXPECT_EQ(DownloadPopupPanel::SizeText(c.bytes), c.text);
    }
}

}  // namespace
