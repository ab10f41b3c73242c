// One row of a track's leaderboard list: rank, name, best score, the supporter badge (transparent for a
// player who never paid), the device icon and the cheat mark. Its button opens the player's result.
#pragma once

#include "social/LeaderboardRow.h"

class LeaderboardListEntry : public LeaderboardRow {
public:
    void Populate(const PlayerLeaderboardEntry& entry, std::shared_ptr<const Track> selectedTrack) override;
};
