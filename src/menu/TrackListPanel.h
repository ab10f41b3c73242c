// The track list of one world: one entry per track, sorted by difficulty or by title (the culture-aware
// order of the current language), one of them selected. Selecting makes the track the application's
// selected track and fills the detail area. Keys as well as the pointer: Up/Down (the event system's
// navigation) move the selection, Page Up/Down jump a page, Enter on the selected entry plays it (as does
// a second click), F2 toggles the sort, and typing filters the list by title and artist. A change of
// language while it is open redraws the world's name and the sort's label, and sorts by title anew.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"
#include "ui/LanguageFollower.h"
#include "ui/MainPanel.h"

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class ScrollRect;
class Text;
}  // namespace engine

class AssetLoader;
class Track;
class TrackDetailGroup;
class TrackListItem;
class World;

enum class SortType { Name = 0, Difficulty = 1 };

class TrackListPanel : public MainPanel {
public:
    using TrackList = std::vector<std::shared_ptr<const Track>>;

    // Authored.
    engine::Ref<AssetLoader> assetLoader;
    engine::TemplateRef trackListItemTemplate;
    engine::Ref<engine::GameObject> listItemParent;
    engine::Ref<TrackDetailGroup> trackDetailGroup;
    engine::Ref<engine::Button> sortButton;
    engine::Ref<engine::Text> sortLabel;
    engine::Ref<engine::Button> activeDealButton;
    engine::Ref<engine::Image> worldIcon, worldBackground;
    engine::Ref<engine::Text> worldNameText;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::InputField> searchField;
    int pageRows = 6;  // entries one Page Up/Down moves

    std::vector<engine::Ref<TrackListItem>> trackListItems;
    TrackList tracks;        // the world's visible tracks in load order
    TrackList sortedTracks;  // in display order (after the search filter)
    std::shared_ptr<const Track> selectedTrack;
    std::shared_ptr<const World> world;
    SortType sortType = SortType::Difficulty;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Populate(std::shared_ptr<const World> world);
    void SortButtonDidPress();
    void ClearTrackListItems();
    void UnselectAllTrackListItems();
    // Keeps only the tracks matching `query` (title and artist, case and accents ignored).
    void SetSearch(const std::string& query);
    const std::string& search() const { return search_; }
    // Selects the entry at `position` of the display order, as a press would.
    void SelectEntry(size_t position, bool previewAtOnce = true);
    // Plays the selected track (Enter, or a press on the selected entry).
    void PlaySelected();
    // The position of the selected entry in the display order; -1 when none.
    int SelectedPosition() const;

    // `tracks` in display order for a sort: stable, titles in the culture-aware order of `locale`.
    static TrackList Sorted(const TrackList& tracks, SortType sort, std::string_view locale);

private:
    void OnEntryPressed(size_t position);
    void HandleKeys();
    void UpdateSortLabel();
    // The labels in the current language, and the titles in its order.
    void Relocalize();
    std::string search_;
    LanguageFollower language_;
};
