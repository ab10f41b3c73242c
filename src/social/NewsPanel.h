// The title news: a list of items (title and date) and a detail area with the selected item's title,
// body and date, dates in the player's short date form. The news are asked for once, the first time
// the panel opens in the scene; later openings show the same list, also after a failed request.
// With the keys: the selected row has the interface's selection, Up and Down move it and show the item
// they reach; Escape closes the news (after any popup over it), and the selection goes back to the
// control that opened it.
#pragma once

#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"
#include "social/TitleNewsItem.h"
#include "ui/MainPanel.h"
#include "ui/OpenerSelection.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class NewsListEntry;

class NewsPanel : public MainPanel {
public:
    // Authored.
    engine::TemplateRef newsEntryTemplate;  // carries a NewsListEntry
    engine::Ref<engine::GameObject> newsListParent;
    engine::Ref<engine::Text> titleText, bodyText, dateText;

    std::vector<engine::Ref<NewsListEntry>> newsListEntries;
    std::vector<TitleNewsItem> titleNewsItems;
    bool isFetched = false;

    void ShowNewsPopup();
    void CloseNewsPopup();
    // Escape's way out: CloseNewsPopup.
    void Close() override;
    void Update() override;
    // Returns every row to its unselected look.
    void UnselectAllTrackListItems();
    void PopulateList();
    // Shows item `index` in the detail area.
    void SetDetail(size_t index);
    // Selects row `index` alone (also for the keys) and shows its item, as a press on it does.
    void SelectEntry(size_t index);

private:
    // The row whose item is shown, or null.
    NewsListEntry* SelectedEntry() const;
    // Gives the interface's selection to `row`, keeping it drawn when the keys were in use.
    static void GiveSelection(NewsListEntry* row);

    OpenerSelection opener_;
};
