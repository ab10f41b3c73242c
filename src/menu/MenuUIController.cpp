#include "menu/MenuUIController.h"

#include <nlohmann/json.hpp>

#include "backend/BackendAPI.h"
#include "backend/PlayFabClient.h"
#include "backend/PlayFabClientAPI.h"
#include "backend/PlayFabError.h"
#include "content/BackgroundMusicManager.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/ValueAsset.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/replay/ReplayWatch.h"
#include "records/Track.h"
#include "menu/ConclusionPanel.h"
#include "menu/TopBarPanel.h"
#include "menu/TrackListPanel.h"
#include "menu/WorldPanel.h"
#include "records/Track.h"
#include "ui/PopupSpawner.h"

MenuUIController* MenuUIController::instance_ = nullptr;

void MenuUIController::Awake() {
    if (!instance_) instance_ = this;
}

void MenuUIController::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void MenuUIController::Start() {
    LoadInfo();
    UpdateUserInventory();
}

float MenuUIController::LevelProgress(int64_t currentExp, int64_t previousMark, int64_t nextMark) {
    const int64_t span = nextMark - previousMark;
    if (span == 0) return 0;
    return static_cast<float>(static_cast<double>(currentExp - previousMark) / static_cast<double>(span));
}

void MenuUIController::ShowLevel(const std::string* levelRecord) {
    TopBarPanel* bar = topBarPanel.Get();
    if (!bar) return;
    std::string level = "1";
    float fraction = 0;
    if (levelRecord) {
        const nlohmann::json record = nlohmann::json::parse(*levelRecord, nullptr, false);
        if (record.is_object() && record.contains("level")) {
            level = record["level"].is_string() ? record["level"].get<std::string>() : record["level"].dump();
            auto whole = [&](const char* key) -> std::optional<int64_t> {
                auto it = record.find(key);
                if (it == record.end() || !it->is_number_integer()) return std::nullopt;
                return it->get<int64_t>();
            };
            const auto current = whole("currentExp"), previous = whole("previousLevelExpMark"),
                       next = whole("nextLevelExpMark");
            if (current && previous && next) fraction = LevelProgress(*current, *previous, *next);
        }
    }
    if (engine::Text* t = bar->levelText.Get()) t->text = level;
    if (engine::Image* p = bar->levelProgress.Get()) p->fillAmount = fraction;
}

void MenuUIController::LoadInfo() {
    engine::Ref<MenuUIController> self(this);
    auto raiseProfile = [self] {
        if (MenuUIController* c = self.Get(); c && c->getPlayerProfileEvent)
            c->getPlayerProfileEvent->Raise();
    };
    if (!PlayFabClient::IsConfigured() || !PlayFabClient::IsSignedIn()) {
        engine::Log::Warning("GetPlayerProfile: no signed-in backend; the menu goes on without a profile");
        ShowLevel(nullptr);
        raiseProfile();
        return;
    }
    BackendAPI::GetPlayerProfile(
        [self, raiseProfile](const PlayFabResult& r) {
            engine::Log::Info("GetPlayerProfile: Success");
            MenuUIController* c = self.Get();
            if (!c) return;
            const nlohmann::json& profile = r.data.value("PlayerProfile", nlohmann::json::object());
            if (TopBarPanel* bar = c->topBarPanel.Get(); bar && bar->playerNameText && profile.is_object())
                bar->playerNameText->text = profile.value("DisplayName", std::string());
            raiseProfile();
        },
        [raiseProfile](const PlayFabError& error) {
            engine::Log::Info("GetPlayerProfile: Error");
            engine::Log::Error(error.GenerateErrorReport());
            // The menu works without the profile; waiting for it would keep the doors shut for good.
            raiseProfile();
        });
    PlayFabClientAPI::GetUserReadOnlyData(
        {}, std::nullopt,
        [self](const PlayFabResult& r) {
            MenuUIController* c = self.Get();
            const nlohmann::json& data = r.data.value("Data", nlohmann::json::object());
            std::optional<std::string> level;
            if (data.is_object()) {
                for (const auto& [key, record] : data.items()) {
                    if (!record.is_object() || !record.value("Value", nlohmann::json()).is_string()) continue;
                    const std::string value = record["Value"].get<std::string>();
                    // Only the level is the service's to keep here; other keys never replace local records.
                    if (key == "level") {
                        SaveData::Store().SaveString(key, value);
                        level = value;
                    }
                }
            }
            if (c) c->ShowLevel(level ? &*level : nullptr);
        },
        [](const PlayFabError& error) {
            engine::Log::Error("PlayFabClient Error: GetUserReadOnlyData (" + std::to_string(error.Error) +
                               ") " + error.GenerateErrorReport());
        });
}

void MenuUIController::UpdateUserInventory() {
    if (!PlayFabClient::IsConfigured() || !PlayFabClient::IsSignedIn()) return;
    engine::Ref<MenuUIController> self(this);
    BackendAPI::GetUserInventory(
        [self](const PlayFabResult& r) {
            engine::Log::Info("LoadPlayerInfo: Success");
            MenuUIController* c = self.Get();
            if (!c) return;
            const nlohmann::json& wallet = r.data.value("VirtualCurrency", nlohmann::json::object());
            if (!wallet.is_object()) return;
            if (wallet.contains("FG") && wallet["FG"].is_number_integer() && c->freeGemTicket) {
                c->freeGemTicket->value = static_cast<int>(wallet["FG"].get<int64_t>());
                if (c->walletUpdatedEvent) c->walletUpdatedEvent->Raise();
            }
            if (!wallet.contains("GM") || !wallet["GM"].is_number_integer()) return;
            if (TopBarPanel* bar = c->topBarPanel.Get(); bar && bar->gemAmountText)
                bar->gemAmountText->text = std::to_string(wallet["GM"].get<int64_t>());
        },
        [](const PlayFabError& error) {
            engine::Log::Info("LoadPlayerInfo: Error");
            engine::Log::Error(error.GenerateErrorReport());
        });
}

void MenuUIController::InitializeUponFinishedLoading() {
    GameManager* shell = GameManager::Instance();
    if (!shell || !shell->backFromGameScene) {
        if (BackgroundMusicManager* music = BackgroundMusicManager::Instance()) music->PlayDefaultClip();
        if (MainPanel* main = mainPanel.Get()) main->Open();
        return;
    }
    shell->backFromGameScene = false;
    if (!shell->backFromGameSceneForced) {
        ShowConclusionPanel(shell->selectedTrack, shell->trackStats);
    } else {
        JumpToTrackList();
        shell->backFromGameSceneForced = false;
    }
}

void MenuUIController::ShowConclusionPanel(std::shared_ptr<const Track> track, const Stats& stats) {
    ConclusionPanel* panel = conclusionPanel.Get();
    if (!panel) return;
    panel->Open();
    GameManager* shell = GameManager::Instance();
    if (track) panel->SetText(*track, stats, shell && shell->isNewHighestScore);
}

void MenuUIController::WorldToTracks(std::shared_ptr<const World> world) {
    if (!world) return;
    if (WorldPanel* w = worldPanel.Get()) w->Close();
    if (ConclusionPanel* c = conclusionPanel.Get(); c && c->Window() && c->Window()->activeSelf()) c->Close();
    if (TrackListPanel* list = trackListPanel.Get()) {
        list->Open();
        list->Populate(std::move(world));
    }
}

void MenuUIController::TracksToWorlds() {
    if (TrackListPanel* list = trackListPanel.Get()) list->Close();
    if (WorldPanel* w = worldPanel.Get()) w->Open();
}

void MenuUIController::ConclusionToWorlds() {
    if (ConclusionPanel* c = conclusionPanel.Get()) c->Close();
    if (WorldPanel* w = worldPanel.Get()) w->Open();
}

void MenuUIController::JumpToTrackList() {
    GameManager* shell = GameManager::Instance();
    if (shell && shell->selectedTrack && shell->selectedTrack->world)
        WorldToTracks(shell->selectedTrack->world);
    else if (WorldPanel* w = worldPanel.Get())
        w->Open();  // nothing was played: the worlds instead
}

void MenuUIController::PlayTrack() {
    GameManager* shell = GameManager::Instance();
    if (leaving_ || !shell || !shell->selectedTrack) return;
    leaving_ = true;
    buttonEnterGameSFX.PlaySFX();
    shell->GameScene();
}

void MenuUIController::WatchReplay(std::shared_ptr<const Vellum::Music::Replay> replay) {
    GameManager* shell = GameManager::Instance();
    if (leaving_ || !shell || !shell->selectedTrack || !replay) return;
    leaving_ = true;
    buttonEnterGameSFX.PlaySFX();
    Vellum::Music::ReplayWatch::Request(std::move(replay));
    shell->GameScene();
}

void MenuUIController::Logout() {
    if (leaving_) return;
    leaving_ = true;
    if (BackgroundMusicManager* music = BackgroundMusicManager::Instance()) music->ReleaseAndSetNull();
    if (GameManager* shell = GameManager::Instance()) shell->Logout();
}

void MenuUIController::PlaySFX(const std::string&) {
    buttonEnterGameSFX.PlaySFX();
}

void MenuUIController::ShowRenamePopup() {
    if (PopupSpawner* spawner = PopupSpawner::Instance()) spawner->SpawnRenamePopup();
}
