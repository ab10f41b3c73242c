#include "social/LeaderboardPlayerRankGroup.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void LeaderboardPlayerRankGroup::Awake() {
    if (engine::Text* t = positionText.Get()) t->text = "-";
    if (engine::Text* t = bestScoreText.Get()) t->text = "0";
    if (engine::Image* mark = cheatBadge.Get()) mark->gameObject().SetActive(false);
}

void LeaderboardPlayerRankGroup::Start() {
    // An answer on loopback can come before the row's first frame: what it showed stays.
    if (entry) return;
    SetAlpha(badge.Get(), 0);
    SetAlpha(device.Get(), 0);
}

void LeaderboardPlayerRankGroup::Populate(const PlayerLeaderboardEntry& e,
                                          std::shared_ptr<const Track> track) {
    Keep(e, std::move(track));
    if (engine::Text* t = displayNameText.Get()) t->text = e.DisplayName;
    if (engine::Text* t = bestScoreText.Get()) t->text = std::to_string(e.StatValue);
    if (engine::Text* t = positionText.Get()) t->text = e.StatValue <= 0 ? "-" : PositionText(e);
    // Shown for a supporter and hidden again for an entry that is not one (another account, another
    // answer), so the row never keeps a badge its entry does not carry.
    SetAlpha(badge.Get(), e.IsSupporter() ? 1.0f : 0.0f);
    ShowCountry(e);
    SetAlpha(device.Get(), 1);
    ShowDevicePicture(e);
    ShowCheatMark(e);
}

void LeaderboardPlayerRankGroup::ShowPlayerStats() {
    if (!entry || entry->StatValue <= 0) return;
    LeaderboardRow::ShowPlayerStats();
}
