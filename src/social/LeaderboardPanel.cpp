#include "social/LeaderboardPanel.h"

#include "backend/BackendAPI.h"
#include "core/GameManager.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Text.h"
#include "records/Track.h"
#include "social/LeaderboardListEntry.h"
#include "social/LeaderboardPlayerRankGroup.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/PopupSpawner.h"

std::string LeaderboardPanel::StatisticName(const Track& track) {
    return "score_" + track.identifier;
}

void LeaderboardPanel::ShowLeaderboard() {
    // The panel does not go through Open: no open sound.
    if (engine::GameObject* w = Window()) w->SetActive(true);
    AnimationIn();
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
            closeLoading();
            LeaderboardPanel* panel = self.Get();
            if (!panel) return;
            if (panel->showing_ != showing) {
                engine::Log::Info("Ranked list of stat: " + statistic +
                                  " arrived after the board moved on; dropped");
                return;
            }
            engine::Log::Info("Ranked list of stat: " + statistic);
            panel->leaderboardDataEntries = PlayerLeaderboardEntry::ListFromAnswer(r.data);
            panel->PopulateList(panel->leaderboardDataEntries, track);
        },
        [closeLoading](const PlayFabError& error) {
            closeLoading();
            engine::Log::Error("PlayFab Error: GetLeaderboard (" + std::to_string(error.Error) + ") " +
                               error.GenerateErrorReport());
        });
}

void LeaderboardPanel::RequestOwnEntry(uint64_t showing, std::shared_ptr<const Track> track) {
    engine::Ref<LeaderboardPanel> self(this);
    const std::string statistic = StatisticName(*track);
    BackendAPI::GetLeaderBoardAroundPlayer(
        statistic, AROUND_PLAYER_COUNT,
        [self, showing, track, statistic](const PlayFabResult& r) {
            LeaderboardPanel* panel = self.Get();
            if (!panel) return;
            if (panel->showing_ != showing) {
                engine::Log::Info("Ranked list of stat: " + statistic +
                                  " arrived after the board moved on; dropped");
                return;
            }
            engine::Log::Info("Ranked list of stat: " + statistic);
            const auto entries = PlayerLeaderboardEntry::ListFromAnswer(r.data);
            LeaderboardPlayerRankGroup* own = panel->leaderboardPlayerRankGroup.Get();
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
    engine::GameObject* parent = leaderboardListParent.Get();
    if (!leaderboardEntryTemplate || !parent) return;
    for (const PlayerLeaderboardEntry& e : entries) {
        engine::GameObject* obj = engine::Instantiate(*leaderboardEntryTemplate, parent);
        auto* row = obj->GetComponent<LeaderboardListEntry>();
        if (!row) continue;
        row->Populate(e, track);
        leaderboardListEntries.emplace_back(row);
    }
}

void LeaderboardPanel::ClearList() {
    for (const auto& row : leaderboardListEntries)
        if (LeaderboardListEntry* r = row.Get()) engine::GameObject::Destroy(&r->gameObject());
    leaderboardListEntries.clear();
}

void LeaderboardPanel::CloseLeaderboard() {
    ClearList();
    ++showing_;  // answers still on their way belong to a board that is gone
    engine::Ref<engine::GameObject> w = window;
    AnimationOut([w] {
        if (engine::GameObject* obj = w.Get()) obj->SetActive(false);
    });
}
