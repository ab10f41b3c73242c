// The player's own row under a track's leaderboard: rank ("-" without a score for the track), name,
// best score, and the same badge, device icon and cheat mark as the list rows. Until the first answer it
// reads "-" and "0" with the badge and the device icon transparent. The badge shows exactly while the
// entry it holds belongs to a supporter.
#pragma once

#include "social/LeaderboardRow.h"

class LeaderboardPlayerRankGroup : public LeaderboardRow {
public:
    void Awake() override;
    void Start() override;
    void Populate(const PlayerLeaderboardEntry& entry, std::shared_ptr<const Track> selectedTrack) override;
    // Nothing while the row holds no score for the track.
    void ShowPlayerStats() override;
};
