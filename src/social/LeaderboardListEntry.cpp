/*
 * Fills one leaderboard row from a player's entry, skipping the texts and badge that are not set,
 * and leaves country, device and cheat mark to inherited helpers.
 */
#include "social/LeaderboardListEntry.h"

#include "engine/app/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void LeaderboardListEntry::Populate(const PlayerLeaderboardEntry& e, std::shared_ptr<const Track> track) {
    // The track is moved away here, so nothing after this line may use the parameter.
    Keep(e, std::move(track));
    if (engine::Text* t = positionText.Get()) t->text = PositionText(e);
    if (engine::Text* t = displayNameText.Get()) t->text = e.DisplayName;
    if (engine::Text* t = bestScoreText.Get()) t->text = std::to_string(e.StatValue);
    // A supporter's badge keeps its authored colour; anyone else's becomes fully transparent.
    if (engine::Image* b = badge.Get(); b && !e.IsSupporter()) b->color = {0, 0, 0, 0};
    ShowCountry(e);
    ShowDevicePicture(e);
    for (const std::string& tag : e.Profile.Tags) engine::Log::Info("Tag: " + tag);
    ShowCheatMark(e);
}
