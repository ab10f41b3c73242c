// The judgement limits and the score fall-off curve: an authored rules asset held by the shell.
// Offsets are vertical distances in world units between a tile and the tap point.
#pragma once

#include <filesystem>
#include <optional>

class GameRuleSetting {
public:
    float perfectLimit = 0;  // largest offset that counts as perfect
    float goodLimit = 0;     // largest offset that counts as good; larger ones are fair
    // A lane press that finds no tile in its hit area breaks the streak (the genre's overstrum rule).
    bool overstrumBreaksStreak = true;

    // 1 up to the perfect limit, then halving per world unit beyond it (single precision).
    float ScoreMultiplierEquation(float precisionOffset) const;

    // Reads {"perfectLimit": n, "goodLimit": n, "overstrumBreaksStreak": b (optional, true)}; nothing
    // (logged) when the file is missing or invalid.
    static std::optional<GameRuleSetting> Load(const std::filesystem::path& file);
};
