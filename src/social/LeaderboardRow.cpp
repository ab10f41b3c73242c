/*
 * Fills the parts of a leaderboard row from one entry and fetches that player's result for a
 * popup. Keep stores the entry and track that ShowPlayerStats reads later, so a row that lacks
 * either does nothing when asked for stats. The request is answered through callbacks that hold
 * copies and Refs instead of the row itself, so the answer does not depend on the row still being
 * there.
 */
#include "social/LeaderboardRow.h"

#include "backend/BackendAPI.h"
#include "backend/PlayFabClient.h"
#include "core/Stats.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/Track.h"
#include "social/PlayerStatsPopupPanel.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/PopupSpawner.h"

std::string LeaderboardRow::CheaterTag(const std::string& titleId) {
    return "title." + titleId + ".cheater";
}

std::string LeaderboardRow::CheaterTag() {
    // Without a configured client the identifier is empty and the tag becomes "title..cheater";
    // with "AB12" it would be "title.AB12.cheater".
    return CheaterTag(PlayFabClient::IsConfigured() ? PlayFabClient::Settings().titleId : std::string());
}

bool LeaderboardRow::IsCheatMarkShown() const {
    const engine::Image* mark = cheatBadge.Get();
    return mark && mark->gameObject().activeSelf();
}

void LeaderboardRow::Keep(const PlayerLeaderboardEntry& e, std::shared_ptr<const Track> track) {
    entry = e;
    selectedTrack = std::move(track);
}

std::string LeaderboardRow::PositionText(const PlayerLeaderboardEntry& e) {
    // Widened to 64 bits before the addition, so the largest 32-bit position cannot overflow;
    // position 0 reads "#1".
    return "#" + std::to_string(int64_t{e.Position} + 1);
}

void LeaderboardRow::ShowCountry(const PlayerLeaderboardEntry& e) {
    if (engine::Text* t = countryCodeText.Get(); t && !e.Profile.Locations.empty()) t->text.clear();
}

void LeaderboardRow::ShowDevicePicture(const PlayerLeaderboardEntry& e) {
    if (engine::Image* d = device.Get()) d->sprite = e.IsFromSteam() ? desktopIcon : mobileIcon;
}

void LeaderboardRow::ShowCheatMark(const PlayerLeaderboardEntry& e) {
    // Sets the mark both ways, so a row given a new entry also loses the mark of the previous one.
    if (engine::Image* mark = cheatBadge.Get()) mark->gameObject().SetActive(e.HasTag(CheaterTag()));
}

void LeaderboardRow::SetAlpha(engine::Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

void LeaderboardRow::ShowPlayerStats() {
    if (!entry || !selectedTrack) return;
    PlayerStatsPopupPanel* popup = PlayerStatsPopupPanel::Spawn();
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!popup || !spawner) return;
    engine::Ref<PlayerStatsPopupPanel> popupRef(popup);
    engine::Ref<LoadingPopupPanel> loading(spawner->SpawnMiniLoadingPopup());
    // Copied because the row may be given another entry before the answer comes; the popup then
    // still shows the player it was opened for.
    const PlayerLeaderboardEntry shown = *entry;
    const std::shared_ptr<const Track> track = selectedTrack;
    auto closeLoading = [loading] {
        if (LoadingPopupPanel* l = loading.Get()) l->Close();
    };
    BackendAPI::GetOtherPlayerStats(
        shown.PlayFabId, track->identifier,
        [popupRef, shown, track, closeLoading](const ExecuteCloudScriptResult& r) {
            // Closed before the error test, so the loading popup goes away on a failed function as
            // well.
            closeLoading();
            if (r.Error) {
                // The function failed on the service: its empty answer is no result of the player's.
                engine::Log::Error("Cloudscript GetPlayerStats Error: " + r.Error->Error + " " +
                                   r.Error->Message);
                return;
            }
            const Stats stats = Stats::FromJson(r.FunctionResult.dump());
            // The Ref is empty once the popup is gone, and the result is then dropped.
            if (PlayerStatsPopupPanel* p = popupRef.Get()) p->InitializePopup(*track, stats, shown);
        },
        [closeLoading](const PlayFabError& error) {
            closeLoading();
            engine::Log::Error("Cloudscript GetPlayerStats Error: GetUserData (" +
                               std::to_string(error.Error) + ") " + error.GenerateErrorReport());
        });
}
