// A track's leaderboard: the top 100 in a scrolling list and, in a fixed row beneath, the player's own
// rank. The track is the application's selected track (the track list selects it through the shell);
// ShowLeaderboard asks for the top list and the player's own entry, which arrive in either order.
// Each showing answers only to its own requests: an answer for an earlier showing (another track, or a
// board closed since) is dropped, so a quick switch of tracks never shows the earlier board.
// The keys reach the list through the interface's selection: the first row takes it when the rows
// arrive, Up and Down move it from row to row (the list scrolls to keep it in view), Enter opens the
// selected row's result, and the row the selection was on takes it back when a popup over the board
// closes. Escape closes the board (after any popup over it), and the selection goes back to the control
// that opened it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"
#include "social/PlayerLeaderboardEntry.h"
#include "ui/MainPanel.h"
#include "ui/OpenerSelection.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class LeaderboardListEntry;
class LeaderboardPlayerRankGroup;
class Track;

class LeaderboardPanel : public MainPanel {
public:
    static constexpr int AROUND_PLAYER_COUNT = 1;

    // Authored.
    engine::Ref<LeaderboardPlayerRankGroup> leaderboardPlayerRankGroup;
    engine::TemplateRef leaderboardEntryTemplate;  // carries a LeaderboardListEntry
    engine::Ref<engine::GameObject> leaderboardListParent;
    engine::Ref<engine::Text> trackTitleText;  // optional: the shown track's title

    std::vector<engine::Ref<LeaderboardListEntry>> leaderboardListEntries;
    std::vector<PlayerLeaderboardEntry> leaderboardDataEntries;
    std::shared_ptr<const Track> shownTrack;  // the track of the current showing

    void ShowLeaderboard();
    void CloseLeaderboard();
    // Escape's way out: CloseLeaderboard.
    void Close() override;
    void Update() override;
    // Replaces the list's rows with one row per entry, in the order received.
    void PopulateList(const std::vector<PlayerLeaderboardEntry>& entries, std::shared_ptr<const Track> track);

    // "score_" + the track's identifier.
    static std::string StatisticName(const Track& track);

private:
    void ClearList();
    // Gives the selection to the row at `index` (the last row when past the end), keeping it shown when
    // the keys were in use.
    void SelectRow(size_t index);
    // The row the selection is on, or -1.
    int SelectedRow() const;
    void RequestTopList(uint64_t showing, std::shared_ptr<const Track> track);
    void RequestOwnEntry(uint64_t showing, std::shared_ptr<const Track> track);

    // The panel an answer for showing `showing` is still for, or null (gone, or showing another board).
    static LeaderboardPanel* AnswerFor(const engine::Ref<LeaderboardPanel>& self, uint64_t showing,
                                       const std::string& statistic);
    uint64_t showing_ = 0;        // counts showings; answers carry the count of the one that asked
    size_t lastSelectedRow_ = 0;  // where the selection goes back to after a popup
    OpenerSelection opener_;
};
