// The hub of the menu scene: asks the service for the player's profile, level and wallet and shows them
// in the top bar; when the profile and the catalog have both arrived it opens the first screen (the
// world list on a fresh arrival with the default music, the results after a finished play, the played
// world's track list after a play that was left); and it carries the menu-wide actions.
#pragma once

#include <memory>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "ui/SFX.h"

namespace Quillon::SO {
class GameEvent;
class IntAsset;
}  // namespace Quillon::SO

namespace Vellum::Music {
class Replay;
}

class ConclusionPanel;
class MainPanel;
struct Stats;
class TopBarPanel;
class Track;
class TrackListPanel;
class World;
class WorldPanel;

class MenuUIController : public engine::Component {
public:
    static MenuUIController* Instance() { return instance_; }

    // Authored.
    engine::Ref<TopBarPanel> topBarPanel;
    engine::Ref<ConclusionPanel> conclusionPanel;
    engine::Ref<MainPanel> mainPanel;
    engine::Ref<WorldPanel> worldPanel;
    engine::Ref<TrackListPanel> trackListPanel;
    std::shared_ptr<Quillon::SO::GameEvent> getPlayerProfileEvent;
    // The "FG" balance of each wallet read goes to this shared value, then walletUpdatedEvent is raised:
    // the free-gems button (a store component) listens there.
    std::shared_ptr<Quillon::SO::IntAsset> freeGemTicket;
    std::shared_ptr<Quillon::SO::GameEvent> walletUpdatedEvent;
    SFX buttonEnterGameSFX;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadInfo();
    void UpdateUserInventory();
    void InitializeUponFinishedLoading();
    void ShowConclusionPanel(std::shared_ptr<const Track> track, const Stats& stats);
    void WorldToTracks(std::shared_ptr<const World> world);
    // From the track list back to the world list.
    void TracksToWorlds();
    // From the results screen to the world list.
    void ConclusionToWorlds();
    void JumpToTrackList();
    void PlayTrack();
    // Plays a replay of the selected track in the "Game" scene; its result is never submitted.
    void WatchReplay(std::shared_ptr<const Vellum::Music::Replay> replay);
    void Logout();
    void PlaySFX(const std::string& sfxId);
    void ShowRenamePopup();

    // The fraction of the level done, from the "level" record's marks; 0 when they are equal.
    static float LevelProgress(int64_t currentExp, int64_t previousMark, int64_t nextMark);
    // Shows a "level" record's text in the top bar (level "1" and an empty bar when absent or unreadable).
    void ShowLevel(const std::string* levelRecord);

private:
    static MenuUIController* instance_;
    bool leaving_ = false;  // PlayTrack or Logout ran: the scene is on its way out
};
