/*
 * Shows the ranked board of the selected track and keeps the selection on its rows.
 * ShowLeaderboard opens the window and sends two separate requests, for the top list and for the
 * player's own entry, which are answered through callbacks. showing_ goes up at each opening and
 * closing; a request carries the value it was sent under, and AnswerFor drops an answer whose
 * number no longer matches. An accepted top list replaces the rows, and Update uses them to bring
 * a lost selection back.
 */
#include "social/LeaderboardPanel.h"

#include <algorithm>

#include "backend/BackendAPI.h"
#include "core/GameManager.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "records/Track.h"
#include "social/LeaderboardListEntry.h"
#include "social/LeaderboardPlayerRankGroup.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/PopupSpawner.h"

// Both requests build their name here, so they ask about the same statistic: identifier "abc"
// gives "score_abc".
std::string LeaderboardPanel::StatisticName(const Track& track) {
    return "score_" + track.identifier;
}

void LeaderboardPanel::ShowLeaderboard() {
    // The panel does not go through Open: no open sound.
    opener_.Remember();
    if (engine::GameObject* w = Window()) w->SetActive(true);
    AnimationIn();
    // Raised before the track is checked, so an opening without a track also outdates earlier
    // requests. If board A opens as 1, closes as 2 and board B opens as 3, a late answer for A
    // still carries 1 and is dropped.
    const uint64_t showing = ++showing_;
    GameManager* shell = GameManager::Instance();
    std::shared_ptr<const Track> track = shell ? shell->selectedTrack : nullptr;
    shownTrack = track;
    if (engine::Text* t = trackTitleText.Get()) t->text = track ? track->title : std::string();
    if (!track) {
        engine::Log::Warning("LeaderboardPanel: no track is selected; nothing to show");
        ClearList();
        return;
    }
    // Neither request waits for the other: the answers may come in either order, and one can fail
    // while the other is shown.
    RequestTopList(showing, track);
    RequestOwnEntry(showing, track);
}

void LeaderboardPanel::RequestTopList(uint64_t showing, std::shared_ptr<const Track> track) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    engine::Ref<LoadingPopupPanel> loading(spawner ? spawner->SpawnMiniLoadingPopup() : nullptr);
    auto closeLoading = [loading] {
        if (LoadingPopupPanel* l = loading.Get()) l->Close();
    };
    engine::Ref<LeaderboardPanel> self(this);
    const std::string statistic = StatisticName(*track);
    BackendAPI::GetLeaderBoard(
        statistic,
        [self, showing, track, statistic, closeLoading](const PlayFabResult& r) {
            // Runs before the check for an outdated answer, so a dropped answer still closes the
            // loading popup that its own request opened.
            closeLoading();
            LeaderboardPanel* panel = AnswerFor(self, showing, statistic);
            if (!panel) return;
            panel->leaderboardDataEntries = PlayerLeaderboardEntry::ListFromAnswer(r.data);
            panel->PopulateList(panel->leaderboardDataEntries, track);
        },
        [closeLoading](const PlayFabError& error) {
            closeLoading();
            engine::Log::Error("PlayFab Error: GetLeaderboard (" + std::to_string(error.Error) + ") " +
                               error.GenerateErrorReport());
        });
}

// Returns the panel only if it still exists and is still on the same showing. Callers must stop on
// null, because the panel may be destroyed or display another track.
LeaderboardPanel* LeaderboardPanel::AnswerFor(const engine::Ref<LeaderboardPanel>& self, uint64_t showing,
                                              const std::string& statistic) {
    LeaderboardPanel* panel = self.Get();
    if (!panel) return nullptr;
    if (panel->showing_ != showing) {
        engine::Log::Info("Ranked list of stat: " + statistic + " arrived after the board moved on; dropped");
        return nullptr;
    }
    engine::Log::Info("Ranked list of stat: " + statistic);
    return panel;
}

void LeaderboardPanel::RequestOwnEntry(uint64_t showing, std::shared_ptr<const Track> track) {
    engine::Ref<LeaderboardPanel> self(this);
    const std::string statistic = StatisticName(*track);
    BackendAPI::GetLeaderBoardAroundPlayer(
        statistic, AROUND_PLAYER_COUNT,
        [self, showing, track, statistic](const PlayFabResult& r) {
            LeaderboardPanel* panel = AnswerFor(self, showing, statistic);
            if (!panel) return;
            const auto entries = PlayerLeaderboardEntry::ListFromAnswer(r.data);
            LeaderboardPlayerRankGroup* own = panel->leaderboardPlayerRankGroup.Get();
            // Only the first entry is used. An empty answer leaves the group as it was.
            if (own && !entries.empty()) own->Populate(entries.front(), track);
        },
        [](const PlayFabError& error) {
            engine::Log::Error("PlayFab Error: GetLeaderboardAroundPlayer (" + std::to_string(error.Error) +
                               ") " + error.GenerateErrorReport());
        });
}

void LeaderboardPanel::PopulateList(const std::vector<PlayerLeaderboardEntry>& entries,
                                    std::shared_ptr<const Track> track) {
    // One answer is one board: rows of an earlier answer never stay beside the new ones.
    ClearList();
    // ClearList removes row objects but leaves leaderboardDataEntries alone, which matters because
    // `entries` can refer to that vector. Without a template or parent the list stays empty.
    engine::GameObject* parent = leaderboardListParent.Get();
    if (!leaderboardEntryTemplate || !parent) return;
    for (const PlayerLeaderboardEntry& e : entries) {
        engine::GameObject* obj = engine::Instantiate(*leaderboardEntryTemplate, parent);
        auto* row = obj->GetComponent<LeaderboardListEntry>();
        if (!row) continue;
        row->Populate(e, track);
        leaderboardListEntries.emplace_back(row);
    }
    if (!leaderboardListEntries.empty()) SelectRow(0);
}

void LeaderboardPanel::SelectRow(size_t index) {
    if (leaderboardListEntries.empty()) return;
    // An index past the end becomes the last row: with 5 rows, 8 turns into 4. The empty check
    // above must come first, as size() - 1 would wrap around at zero.
    index = std::min(index, leaderboardListEntries.size() - 1);
    LeaderboardListEntry* row = leaderboardListEntries[index].Get();
    engine::Button* button = row ? row->button.Get() : nullptr;
    if (!button) return;
    engine::EventSystem& events = engine::EventSystem::Get();
    // Selects only on a change and passes on the current showSelection value, so moving the
    // selection by code does not alter whether it is displayed.
    if (events.selected() != button) events.SetSelected(button, events.showSelection());
    lastSelectedRow_ = index;
}

// Gives -1 when nothing or something outside the rows is selected. Rows already destroyed yield
// null and are passed over.
int LeaderboardPanel::SelectedRow() const {
    const engine::Selectable* selected = engine::EventSystem::Get().selected();
    if (!selected) return -1;
    for (size_t i = 0; i < leaderboardListEntries.size(); ++i)
        if (const LeaderboardListEntry* row = leaderboardListEntries[i].Get();
            row && row->button.Get() == selected)
            return static_cast<int>(i);
    return -1;
}

void LeaderboardPanel::Update() {
    engine::GameObject* w = Window();
    if (!w || !w->activeInHierarchy() || leaderboardListEntries.empty()) return;
    // While a popup is on top the selection belongs to it, and taking it back each frame would
    // make the popup unusable by keys.
    if (PopupSpawner* popups = PopupSpawner::Instance(); popups && popups->Topmost()) return;
    if (const int at = SelectedRow(); at >= 0) {
        // Noted each frame so that the row is known once the selection is lost.
        lastSelectedRow_ = static_cast<size_t>(at);
        return;
    }
    // The selection is elsewhere: on the board's own controls it stays; gone (a popup over the board
    // had it) or behind the board, it comes back to the row it was on.
    engine::EventSystem& events = engine::EventSystem::Get();
    if (engine::Selectable* s = events.selected(); s && events.IsReachable(s)) return;
    SelectRow(lastSelectedRow_);
}

void LeaderboardPanel::ClearList() {
    for (const auto& row : leaderboardListEntries)
        if (LeaderboardListEntry* r = row.Get()) engine::GameObject::Destroy(&r->gameObject());
    // The handles go at once, so SelectedRow and Update no longer see the old rows.
    leaderboardListEntries.clear();
}

void LeaderboardPanel::Close() {
    CloseLeaderboard();
}

void LeaderboardPanel::CloseLeaderboard() {
    ClearList();
    // The next board starts from its top row, not from where this one was left.
    lastSelectedRow_ = 0;
    ++showing_;  // answers still on their way belong to a board that is gone
    engine::Ref<LeaderboardPanel> self(this);
    // The window stays active until the animation is over; only then is it hidden and the opener
    // restored. The handle covers a panel destroyed in the meantime.
    AnimationOut([self] {
        LeaderboardPanel* panel = self.Get();
        if (!panel) return;
        if (engine::GameObject* obj = panel->Window()) obj->SetActive(false);
        panel->opener_.Restore();
    });
}
