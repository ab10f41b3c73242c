#include "menu/TrackListPanel.h"

#include <algorithm>
#include <cctype>

#include "content/AssetLoader.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/text/TitleCollator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menu/MenuTexts.h"
#include "menu/MenuUIController.h"
#include "menu/TrackDetailGroup.h"
#include "menu/TrackListItem.h"
#include "menu/TrackSearch.h"
#include "records/Track.h"
#include "records/World.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"

namespace {

std::string BundleHideKey(const World& world) {
    std::string id = world.worldId;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::toupper(c); });
    return "HIDE_UNLOCK_WORLD_" + id + "_BUNDLE";
}

}  // namespace

void TrackListPanel::Awake() {
    MainPanel::Awake();
    sortType = SortType::Difficulty;
    UpdateSortLabel();
    if (engine::InputField* field = searchField.Get()) {
        engine::Ref<TrackListPanel> self(this);
        field->onValueChanged.AddListener([self](const std::string& text) {
            if (TrackListPanel* panel = self.Get()) panel->SetSearch(text);
        });
    }
    language_.Follow([self = engine::Ref<TrackListPanel>(this)] {
        if (TrackListPanel* panel = self.Get()) panel->Relocalize();
    });
}

void TrackListPanel::OnDestroy() {
    language_.Stop();
}

void TrackListPanel::Relocalize() {
    UpdateSortLabel();
    if (!world) return;
    if (engine::Text* n = worldNameText.Get()) n->text = MenuTexts::WorldName(*world);
    // Rebuilt only when the order changes: a rebuild selects the track again, which restarts its excerpt.
    if (sortType == SortType::Name &&
        Sorted(sortedTracks, sortType, Localization::CurrentLocale()) != sortedTracks)
        Populate(world);
}

void TrackListPanel::UpdateSortLabel() {
    if (engine::Text* label = sortLabel.Get())
        label->text = Localization::GetText(sortType == SortType::Name ? WordIDs::SORT_BY_NAME
                                                                       : WordIDs::SORT_BY_DIFFICULTY);
}

TrackListPanel::TrackList TrackListPanel::Sorted(const TrackList& tracks, SortType sort,
                                                 std::string_view locale) {
    TrackList sorted = tracks;
    if (sort == SortType::Difficulty) {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a->difficulty < b->difficulty; });
    } else {
        const engine::TitleCollator collator(locale);
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return collator.Compare(a->title, b->title) < 0;
        });
    }
    return sorted;
}

void TrackListPanel::Populate(std::shared_ptr<const World> shown) {
    if (!shown) return;
    if (world != shown && !search_.empty()) {
        // A search belongs to the world it was typed in.
        search_.clear();
        if (engine::InputField* field = searchField.Get()) field->SetText("", false);
    }
    world = std::move(shown);
    if (engine::Image* i = worldIcon.Get()) i->sprite = world->iconSprite;
    if (engine::Image* b = worldBackground.Get()) b->sprite = world->backgroundSprite;
    if (engine::Text* n = worldNameText.Get()) n->text = MenuTexts::WorldName(*world);

    if (engine::Button* deal = activeDealButton.Get()) {
        const bool offered = world->worldId != "free" && world->worldId != "debug" &&
                             world->worldId != "my_tracks" &&
                             !SaveData::Store().LoadBool(BundleHideKey(*world), false);
        deal->gameObject().SetActive(offered);
    }

    ClearTrackListItems();
    tracks.clear();
    if (AssetLoader* loader = assetLoader.Get())
        tracks = loader->GetTracksWithCategory(world->worldId).value_or(TrackList{});
    const TrackSearch filter(search_);
    TrackList visible;
    for (const auto& t : tracks)
        if (filter.Matches(*t)) visible.push_back(t);
    sortedTracks = Sorted(visible, sortType, Localization::CurrentLocale());

    for (size_t i = 0; i < sortedTracks.size() && trackListItemTemplate; ++i) {
        engine::GameObject* entry = engine::Instantiate(*trackListItemTemplate, listItemParent.Get());
        entry->SetName("Item_" + sortedTracks[i]->identifier);
        auto* item = entry->GetComponent<TrackListItem>();
        if (!item) continue;
        item->InitializeButton(sortedTracks[i]);
        item->index = static_cast<int32_t>(i);
        if (engine::Button* b = item->button.Get()) {
            engine::Ref<TrackListPanel> self(this);
            b->onClick.AddListener([self, i] {
                if (TrackListPanel* panel = self.Get()) panel->OnEntryPressed(i);
            });
        }
        trackListItems.emplace_back(item);
    }

    // Selection: keep the application's selected track when it belongs here, else the first entry.
    // An empty list (no tracks, or none matching the search) selects nothing and leaves the detail.
    GameManager* shell = GameManager::Instance();
    const std::shared_ptr<const Track> current = shell ? shell->selectedTrack : nullptr;
    if (current && current->world && current->world->worldId == world->worldId) {
        auto it = std::find(sortedTracks.begin(), sortedTracks.end(), current);
        if (it == sortedTracks.end()) {
            // The same track as another record of it (after the catalog was reloaded).
            it = std::find_if(sortedTracks.begin(), sortedTracks.end(),
                              [&](const auto& t) { return t->identifier == current->identifier; });
        }
        if (it != sortedTracks.end())
            SelectEntry(static_cast<size_t>(it - sortedTracks.begin()));
        else if (!search_.empty() && !sortedTracks.empty())
            SelectEntry(0);  // the search hid it: its first match
        else
            selectedTrack.reset();
    } else if (!sortedTracks.empty()) {
        SelectEntry(0);
    } else {
        selectedTrack.reset();
    }
}

void TrackListPanel::SelectEntry(size_t position, bool previewAtOnce) {
    if (position >= sortedTracks.size() || position >= trackListItems.size()) return;
    UnselectAllTrackListItems();
    TrackListItem* item = trackListItems[position].Get();
    if (item) item->MakeSelect();
    selectedTrack = sortedTracks[position];
    if (GameManager* shell = GameManager::Instance()) shell->selectedTrack = selectedTrack;
    if (TrackDetailGroup* detail = trackDetailGroup.Get()) detail->SetDetail(selectedTrack, previewAtOnce);
    if (item && item->button) {
        engine::EventSystem& events = engine::EventSystem::Get();
        if (events.selected() != item->button.Get())
            events.SetSelected(item->button.Get(), events.showSelection());
        if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->ScrollIntoView(item->gameObject());
    }
}

int TrackListPanel::SelectedPosition() const {
    for (size_t i = 0; i < trackListItems.size(); ++i)
        if (const TrackListItem* item = trackListItems[i].Get(); item && item->isSelected())
            return static_cast<int>(i);
    return -1;
}

void TrackListPanel::OnEntryPressed(size_t position) {
    // A press on the entry already selected plays it: Enter on the selection, or a second click.
    if (static_cast<int>(position) == SelectedPosition() && selectedTrack == sortedTracks[position]) {
        PlaySelected();
        return;
    }
    SelectEntry(position);
}

void TrackListPanel::PlaySelected() {
    TrackDetailGroup* detail = trackDetailGroup.Get();
    if (!selectedTrack || !detail) return;
    // A locked track is bought, not played: Enter on it asks for the unlock instead.
    if (detail->IsSelectedTrackPlayable()) {
        if (MenuUIController* menu = MenuUIController::Instance()) menu->PlayTrack();
    } else {
        detail->UnlockTrack();
    }
}

void TrackListPanel::SortButtonDidPress() {
    sortType = sortType == SortType::Difficulty ? SortType::Name : SortType::Difficulty;
    UpdateSortLabel();
    Populate(world);
}

void TrackListPanel::SetSearch(const std::string& query) {
    if (query == search_) return;
    search_ = query;
    if (world) Populate(world);
}

void TrackListPanel::ClearTrackListItems() {
    for (auto& item : trackListItems)
        if (TrackListItem* i = item.Get()) engine::GameObject::Destroy(&i->gameObject());
    trackListItems.clear();
}

void TrackListPanel::UnselectAllTrackListItems() {
    for (auto& item : trackListItems)
        if (TrackListItem* i = item.Get()) i->Unselect();
}

void TrackListPanel::Update() {
    engine::GameObject* w = Window();
    if (!w || !w->activeInHierarchy()) return;
    if (PopupSpawner* popups = PopupSpawner::Instance(); popups && popups->Topmost()) return;
    // A screen over the list (a track's leaderboard, the shop) has the keys: typing there searches
    // nothing here, and Page Up/Down choose no other track behind it.
    if (engine::InputField* field = searchField.Get();
        field && !engine::EventSystem::Get().IsReachable(field))
        return;
    HandleKeys();
}

void TrackListPanel::HandleKeys() {
    engine::InputSystem& input = engine::InputSystem::Get();
    engine::EventSystem& events = engine::EventSystem::Get();
    engine::InputField* field = searchField.Get();
    const bool typing = field && field->isFocused();

    // Nothing selected (a popup that had the selection closed): the selected entry takes it back, so the
    // arrows go on moving through the list.
    if (!events.selected()) {
        const int at = SelectedPosition();
        if (at >= 0)
            if (TrackListItem* item = trackListItems[static_cast<size_t>(at)].Get(); item && item->button)
                events.SetSelected(item->button.Get());
    }

    // The event system's arrows moved the selection onto another entry: follow it, the preview after
    // the detail's short delay so that scrolling through the list stays quiet.
    for (size_t i = 0; i < trackListItems.size(); ++i) {
        TrackListItem* item = trackListItems[i].Get();
        if (item && item->button && events.selected() == item->button.Get() && !item->isSelected()) {
            SelectEntry(i, false);
            break;
        }
    }

    for (engine::Key key : input.keyPresses()) {
        if (key == engine::Key::PAGE_UP || key == engine::Key::PAGE_DOWN) {
            if (sortedTracks.empty()) continue;
            const int step = std::max(1, pageRows) * (key == engine::Key::PAGE_UP ? -1 : 1);
            const int at = std::clamp(std::max(0, SelectedPosition()) + step, 0,
                                      static_cast<int>(sortedTracks.size()) - 1);
            SelectEntry(static_cast<size_t>(at), false);
        } else if (key == engine::Key::F2) {
            SortButtonDidPress();
        } else if (key == engine::Key::ENTER && !typing && events.selected() == nullptr) {
            PlaySelected();
        }
    }

    // Typing anywhere in the list starts the search with what was typed.
    if (field && !typing) {
        std::string typed;
        for (const engine::InputEvent& e : input.editEvents())
            if (e.type == engine::InputEventType::TEXT) typed += e.Text();
        if (!typed.empty()) {
            events.SetSelected(field);
            field->ActivateInputField();
            field->SetText(field->text() + typed);
            field->SetSelection(field->text().size(), field->text().size());
        }
    }
}
