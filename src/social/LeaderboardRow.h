// What a leaderboard's list rows and the player's own row share: their labels and pictures and the way
// they show an entry's profile facts (country text, device icon, cheat mark), and the request that opens
// another player's result in the stats popup. Both rows read the cheat tag in the one form the backend
// gives profile tags: "title." + the title's identifier (the backend client's setting) + ".cheater".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "social/PlayerLeaderboardEntry.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class Track;

class LeaderboardRow : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Text> positionText, countryCodeText, displayNameText, bestScoreText;
    engine::Ref<engine::Image> badge, device, cheatBadge;
    engine::SpriteRef desktopIcon, mobileIcon;

    // Set by Populate.
    std::optional<PlayerLeaderboardEntry> entry;
    std::shared_ptr<const Track> selectedTrack;

    virtual void Populate(const PlayerLeaderboardEntry& entry,
                          std::shared_ptr<const Track> selectedTrack) = 0;
    // Opens the stats popup with this row's player's result for the track.
    virtual void ShowPlayerStats();

    // The tag value that marks a cheater: "title." + titleId + ".cheater".
    static std::string CheaterTag(const std::string& titleId);
    // The cheater tag of the title the backend client is configured for.
    static std::string CheaterTag();
    bool IsCheatMarkShown() const;

protected:
    void Keep(const PlayerLeaderboardEntry& e, std::shared_ptr<const Track> track);
    // "#" + the 1-based rank.
    static std::string PositionText(const PlayerLeaderboardEntry& e);
    // The country text is emptied when the profile lists a location; otherwise it keeps its text.
    void ShowCountry(const PlayerLeaderboardEntry& e);
    // The desktop icon for an account made through Steam, the mobile icon for any other.
    void ShowDevicePicture(const PlayerLeaderboardEntry& e);
    void ShowCheatMark(const PlayerLeaderboardEntry& e);
    static void SetAlpha(engine::Image* image, float alpha);
};
