#include <gtest/gtest.h>

#include "engine/net/Json.h"

namespace {

using engine::Json;

TEST(JsonTest, ParsingNeverThrows) {
    EXPECT_FALSE(Json::Parse("{\"a\":"));
    EXPECT_FALSE(Json::Parse(""));
    EXPECT_TRUE(Json::Parse("[1]"));
    EXPECT_FALSE(Json::ParseObject("[1]"));
    EXPECT_TRUE(Json::ParseObject("{}"));
}

TEST(JsonTest, TypedReadsTakeOnlyTheirType) {
    const nlohmann::json doc = *Json::Parse(
        R"({"i":-7,"big":9223372036854775807,"huge":18446744073709551615,"f":1.0,"b":true,"s":"x","n":null})");
    struct Case {
        const char* key;
        std::optional<int64_t> integer;
        std::optional<bool> boolean;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"i", -7, std::nullopt, std::nullopt},
        {"big", INT64_MAX, std::nullopt, std::nullopt},
        {"huge", std::nullopt, std::nullopt, std::nullopt},  // beyond 64 signed bits
        {"f", std::nullopt, std::nullopt, std::nullopt},     // a fraction, even .0, is not an integer
        {"b", std::nullopt, true, std::nullopt},
        {"s", std::nullopt, std::nullopt, "x"},
        {"n", std::nullopt, std::nullopt, std::nullopt},
        {"absent", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json::GetInt64(doc, c.key), c.integer) << c.key;
        EXPECT_EQ(Json::GetBool(doc, c.key), c.boolean) << c.key;
        EXPECT_EQ(Json::GetString(doc, c.key), c.text) << c.key;
    }
    EXPECT_EQ(Json::GetNumber(doc, "f"), 1.0);
    EXPECT_EQ(Json::Find(nlohmann::json::array(), "i"), nullptr);
}

TEST(JsonTest, DumpIsCompactKeepsOrderAndSurvivesBadText) {
    nlohmann::ordered_json ordered;
    ordered["z"] = 1;
    ordered["a"] = "b";
    EXPECT_EQ(Json::Dump(ordered), R"({"z":1,"a":"b"})");
    EXPECT_NO_THROW(Json::Dump(nlohmann::json(std::string("\xff"))));
}

}  // namespace
