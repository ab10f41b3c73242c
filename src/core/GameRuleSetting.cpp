#include "core/GameRuleSetting.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

float GameRuleSetting::ScoreMultiplierEquation(float precisionOffset) const {
    if (precisionOffset <= perfectLimit) return 1.0f;
    return 1.0f / std::pow(2.0f, precisionOffset - perfectLimit);
}

std::optional<GameRuleSetting> GameRuleSetting::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("Game rules could not be read from " + file.string());
        return std::nullopt;
    }
    try {
        nlohmann::json doc = nlohmann::json::parse(in);
        GameRuleSetting rules;
        rules.perfectLimit = doc.at("perfectLimit").get<float>();
        rules.goodLimit = doc.at("goodLimit").get<float>();
        if (doc.contains("overstrumBreaksStreak"))
            rules.overstrumBreaksStreak = doc.at("overstrumBreaksStreak").get<bool>();
        return rules;
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error("Game rules in " + file.string() + " are not valid: " + e.what());
        return std::nullopt;
    }
}
