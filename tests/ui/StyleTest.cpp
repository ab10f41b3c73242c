#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/AssetPaths.h"
#include "ui/Style.h"

namespace {

using nlohmann::json;

TEST(StyleTest, ColoursAreNumbersOrPaletteNamesWithAnOptionalOpacity) {
    const Style style = Style::FromJson(json::parse(R"({"palette": {"ember": [1, 0.5, 0.25, 1]}})"));
    struct Case {
        json value;
        bool parses;
        engine::Color expected;
    };
    const Case cases[] = {
        {json::array({0.1, 0.2, 0.3}), true, {0.1f, 0.2f, 0.3f, 1}},
        {json::array({0.1, 0.2, 0.3, 0.5}), true, {0.1f, 0.2f, 0.3f, 0.5f}},
        {"ember", true, {1, 0.5f, 0.25f, 1}},
        {"ember@0.4", true, {1, 0.5f, 0.25f, 0.4f}},
        {"ember@much", false, {}},
        {json::array({0.1, "x", 0.3}), false, {}},
        {42, false, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = style.ParseColour(c.value);
        ASSERT_EQ(parsed.has_value(), c.parses) << c.value.dump();
        if (!parsed) continue;
        EXPECT_FLOAT_EQ(parsed->r, c.expected.r) << c.value.dump();
        EXPECT_FLOAT_EQ(parsed->a, c.expected.a) << c.value.dump();
    }
    // A name the palette lacks is drawn in an unmistakable magenta rather than failing.
    const engine::Color missing = style.Colour("rust");
    EXPECT_FLOAT_EQ(missing.r, 1);
    EXPECT_FLOAT_EQ(missing.g, 0);
}

TEST(StyleTest, EveryColourNameInTheShippedLayoutsIsInThePalette) {
    const Style& style = Style::Get();
    const std::regex named("\"(color|border|back|textColor)\": \"([A-Za-z]+)(@[0-9.]+)?\"");
    for (const char* file : {"ui/interface.json", "ui/menu.json", "game/hud.json"}) {
        std::ifstream in(AssetPaths::Root() / file);
        ASSERT_TRUE(in) << file;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator();
             ++it)
            EXPECT_TRUE(style.HasColour((*it)[2].str())) << file << ": " << (*it)[2].str();
    }
    // Each world of the demo content has its sub-genre's accent and card texture.
    for (const char* world :
         {"free", "power_metal", "thrash_metal", "djent", "melodeath", "black_metal", "heavy_metal"})
        EXPECT_TRUE(style.document()["worlds"].contains(world)) << world;
    EXPECT_EQ(style.StreakMilestones(), (std::vector<int>{16, 64}));
}

}  // namespace
