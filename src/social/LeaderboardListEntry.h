// One row of a track's leaderboard list: rank, name, best score, the supporter badge (transparent for a
// player who never paid), the device icon and the cheat mark. Its button (pressed, or Enter while the
// keys have selected it) opens the player's result.
#pragma once

#include "engine/runtime/Object.h"
#include "social/LeaderboardRow.h"

namespace engine {
class Button;
}

class LeaderboardListEntry : public LeaderboardRow {
public:
    // Authored.
    engine::Ref<engine::Button> button;

    void Populate(const PlayerLeaderboardEntry& entry, std::shared_ptr<const Track> selectedTrack) override;
};
