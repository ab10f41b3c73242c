// A simple popup over a loading popup, drawn by the desktop platform's software renderer in English,
// German, Russian and Japanese, captured by the Screenshot component into Screenshots/<Language>/ under
// the test's own temporary folder: every character of every shown text has a glyph in the fonts (no
// missing-glyph boxes), no text runs out of its window, and the newer popup covers the older one.
#if defined(RIFFLINE_HAS_SDL)

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RifflineBuildPaths.h"
#include "engine/platform/sdl/SdlFontSet.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "support/ScreenshotWindow.h"
#include "support/TempFolder.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/LocalizedText.h"
#include "ui/Screenshot.h"
#include "ui/SimplePopupPanel.h"
#include "ui/UiSceneFixture.h"

namespace {

using testsupport::UiScene;

std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

void VisibleTexts(const engine::GameObject& obj, std::vector<const engine::Text*>& out) {
    if (!obj.activeInHierarchy()) return;
    if (auto* t = obj.GetComponent<engine::Text>(); t && t->enabled() && !t->text.empty()) out.push_back(t);
    for (const auto& child : obj.children()) VisibleTexts(*child, out);
}

struct Rgb {
    int r, g, b;
};

TEST(PopupScreenshotTest, ASimplePopupOverALoadingPopupShowsEveryTextWholeInFourLanguages) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    const SupportedLanguages languages[] = {SupportedLanguages::English, SupportedLanguages::German,
                                            SupportedLanguages::Russian, SupportedLanguages::Japanese};
    const testsupport::TempFolder shotsFolder;  // the screenshots the space key takes land here
    const std::string shotsRoot = shotsFolder.path().string();
    UiScene ui([&languages, &shotsRoot] {
        engine::GameObject* canvas = scenes::UiKit::Canvas("Canvas", 0);
        scenes::UiKit::Panel("Background", canvas, {0, 0}, {1920, 1080},
                             scenes::UiKit::Layout().Element("screenBackground").color);
        engine::GameObject* shots = engine::GameObject::Create("Screenshots");
        for (SupportedLanguages language : languages) {
            auto* shot = shots->AddComponent<Screenshot>();
            shot->language = language;
            shot->imageName = "popup";
            shot->folder = shotsRoot;
        }
    });
    engine::SdlPlatform sdl(testsupport::ScreenshotWindow());
    ASSERT_TRUE(sdl.Initialise()) << "set SDL_VIDEODRIVER=dummy to run without a display";

    ui.spawner().SpawnLoadingPopup();
    SimplePopupPanel* message = ui.spawner().SpawnSimplePopup();
    message->titleText->gameObject().AddComponent<LocalizedText>()->wordId = WordIDs::ALERT;
    message->contentText->gameObject().AddComponent<LocalizedText>()->wordId = WordIDs::TOOLTIP_MAINTENANCE;
    ui.StepSeconds(0.5);

    // The space key (a developer tool): each language in turn, one second apart.
    Screenshot::SetHotkeyEnabled(true);
    ui.Press(engine::Key::SPACE);
    auto fonts = std::make_unique<engine::SdlFontSet>();  // closed before the platform shuts the fonts down
    const engine::Vector2 screen{1920, 1080};
    for (SupportedLanguages language : languages) {
        SCOPED_TRACE(std::string(ToName(language)));
        // Halfway through this language's turn the texts are in it.
        ui.StepSeconds(0.5);
        ASSERT_EQ(Localization::GetCurrentLanguage(), language);
        ASSERT_EQ(message->titleText->text, Localization::GetText(WordIDs::ALERT));

        std::vector<const engine::Text*> texts;
        VisibleTexts(ui.spawner().gameObject(), texts);
        ASSERT_GE(texts.size(), 4u);  // the loading text, the title, the message's lines, the button
        for (const engine::Text* text : texts) {
            const auto& chain = fonts->Chain(text->font, 36);
            ASSERT_FALSE(chain.empty());
            for (char32_t cp : CodePoints(text->text)) {
                bool provided = false;
                for (TTF_Font* font : chain)
                    provided = provided || TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp));
                EXPECT_TRUE(provided) << "no glyph for U+" << std::hex << static_cast<uint32_t>(cp)
                                      << " in \"" << text->text << "\"";
            }
        }

        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(sdl.ReadPixels(rgba, w, h));
        auto at = [&](int x, int y) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
        };
        // The message window lies over the loading window: where the loading frame's red border would
        // be, the message window's dark face shows.
        engine::DrawRect frame;
        ASSERT_TRUE(
            engine::UiLayout::ScreenRectOf(*message->gameObject().FindChild("Window"), screen, frame));
        const Rgb covered = at(960 - 378, 540);
        EXPECT_LT(covered.r, 40) << "the loading popup's border shows through";
        // Around the window both backdrops darken the screen; no text runs out of the window.
        int bright = 0;
        for (int y = static_cast<int>(frame.y); y < static_cast<int>(frame.y + frame.h); ++y)
            for (int x = 0; x < static_cast<int>(frame.x) - 2; ++x) {
                const Rgb p = at(x, y);
                if (p.r + p.g + p.b > 150) ++bright;
            }
        EXPECT_EQ(bright, 0) << "text outside the window";
        EXPECT_LT(at(100, 100).r + at(100, 100).g + at(100, 100).b, 12);
        ui.StepSeconds(0.55);
        EXPECT_TRUE(
            std::filesystem::exists(shotsFolder.path() / "Screenshots" / std::string(ToName(language)) /
                                    ("popup_" + std::string(ToName(language)) + "_1920x1080.png")));
    }
    ui.Step();
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::English)
        << "the language before is restored";
    Screenshot::SetHotkeyEnabled(false);
    fonts.reset();
    sdl.Shutdown();
}

}  // namespace

#endif
