/*
 * Fetches the title news, builds one row per item and keeps three things together: the row marked
 * as selected, the item in the detail area and the interface's selection. A press on a row goes
 * straight to SelectEntry, while a move by the keys is noticed in Update, which then calls
 * SelectEntry itself. Each row carries the index of its item, and that index, not the row's place
 * in the list, links it to titleNewsItems. ShowNewsPopup remembers the opener's selection and
 * CloseNewsPopup restores it.
 */
#include "social/NewsPanel.h"

#include "backend/BackendAPI.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "social/NewsListEntry.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"

void NewsPanel::ShowNewsPopup() {
    // The panel does not go through Open: no open sound.
    opener_.Remember();
    if (engine::GameObject* w = Window()) w->SetActive(true);
    AnimationIn();
    if (isFetched) return;
    PopupSpawner* spawner = PopupSpawner::Instance();
    engine::Ref<LoadingPopupPanel> loading(spawner ? spawner->SpawnMiniLoadingPopup() : nullptr);
    // Set before the request goes out, so reopening the panel while it is pending does not send a
    // second one. PopulateList only appends, so a second answer would add a second set of rows.
    isFetched = true;
    engine::Ref<NewsPanel> self(this);
    BackendAPI::GetNews(
        [self, loading](const PlayFabResult& r) {
            // Comes before the panel test, so the loading popup is closed even when the panel no
            // longer exists.
            if (LoadingPopupPanel* l = loading.Get()) l->Close();
            NewsPanel* panel = self.Get();
            if (!panel) return;
            panel->titleNewsItems = TitleNewsItem::ListFromAnswer(r.data);
            for (const TitleNewsItem& item : panel->titleNewsItems)
                engine::Log::Info("News Title: " + item.Title);
            panel->PopulateList();
        },
        [self, loading](const PlayFabError& error) {
            if (LoadingPopupPanel* l = loading.Get()) l->Close();
            engine::Log::Error(error.GenerateErrorReport());
            NewsPanel* panel = self.Get();
            if (!panel) return;
            for (const auto* label : {&panel->titleText, &panel->bodyText})
                if (engine::Text* t = label->Get()) t->text = "Error";
        });
}

void NewsPanel::PopulateList() {
    if (titleNewsItems.empty()) return;
    // Comes before the template and parent are tested, so the first item can be read even when no
    // rows can be built.
    SetDetail(0);
    engine::GameObject* parent = newsListParent.Get();
    if (!newsEntryTemplate || !parent) return;
    engine::Ref<NewsPanel> self(this);
    for (size_t i = 0; i < titleNewsItems.size(); ++i) {
        engine::GameObject* obj = engine::Instantiate(*newsEntryTemplate, parent);
        auto* row = obj->GetComponent<NewsListEntry>();
        if (!row) continue;
        row->Populate(titleNewsItems[i]);
        // Set from the item's place, since an object without a NewsListEntry is skipped and later
        // rows then sit earlier in newsListEntries than their items do in titleNewsItems.
        row->index = static_cast<int32_t>(i);
        if (engine::Button* b = row->button.Get()) {
            engine::Ref<NewsListEntry> rowRef(row);
            // Holds Refs and looks both up at the press, so a press after either is gone does
            // nothing. The index is read then too, not captured.
            b->onClick.AddListener([self, rowRef] {
                NewsPanel* panel = self.Get();
                NewsListEntry* r = rowRef.Get();
                if (panel && r) panel->SelectEntry(static_cast<size_t>(r->index));
            });
        }
        newsListEntries.emplace_back(row);
    }
    if (NewsListEntry* first = newsListEntries.empty() ? nullptr : newsListEntries.front().Get()) {
        first->MakeSelect();
        GiveSelection(first);
    }
}

NewsListEntry* NewsPanel::SelectedEntry() const {
    for (const auto& row : newsListEntries)
        if (NewsListEntry* r = row.Get(); r && r->isSelected()) return r;
    return nullptr;
}

// A null row or one without a button leaves the selection as it is, and a button that already has
// the selection is not selected again. SelectEntry can therefore call this for a row the keys have
// just reached.
void NewsPanel::GiveSelection(NewsListEntry* row) {
    engine::EventSystem& events = engine::EventSystem::Get();
    if (engine::Button* b = row ? row->button.Get() : nullptr; b && events.selected() != b)
        events.SetSelected(b, events.showSelection());
}

void NewsPanel::Update() {
    engine::GameObject* w = Window();
    if (!w || !w->activeInHierarchy() || newsListEntries.empty()) return;
    // A popup on top needs the selection for its own controls; without this return the code below
    // would pull it back to the news when they are out of reach or nothing is selected.
    if (PopupSpawner* popups = PopupSpawner::Instance(); popups && popups->Topmost()) return;
    engine::EventSystem& events = engine::EventSystem::Get();
    engine::Selectable* selected = events.selected();
    // The arrows moved the selection onto another row: it shows its item, as a press would.
    for (const auto& row : newsListEntries)
        if (NewsListEntry* r = row.Get(); r && selected && r->button.Get() == selected) {
            // Runs just on the frame where the selection reaches a new row; SelectEntry marks that
            // row, so the next frames skip it.
            if (!r->isSelected()) SelectEntry(static_cast<size_t>(r->index));
            return;
        }
    // Gone (the news opened from a button now behind them) or out of reach: back to the shown row. On
    // the panel's own controls (the close button, the scroll bar) it stays.
    if (!selected || !events.IsReachable(selected)) GiveSelection(SelectedEntry());
}

// Clears every mark first, so at most the rows with this index end up selected. An index that
// matches no row leaves none marked, and SetDetail ignores one past the last item.
void NewsPanel::SelectEntry(size_t index) {
    UnselectAllTrackListItems();
    for (const auto& row : newsListEntries)
        if (NewsListEntry* r = row.Get(); r && static_cast<size_t>(r->index) == index) {
            r->MakeSelect();
            GiveSelection(r);  // the keys go on from the row chosen
        }
    SetDetail(index);
}

void NewsPanel::UnselectAllTrackListItems() {
    for (const auto& row : newsListEntries)
        if (NewsListEntry* r = row.Get()) r->Unselect();
}

void NewsPanel::SetDetail(size_t index) {
    if (index >= titleNewsItems.size()) return;
    const TitleNewsItem& item = titleNewsItems[index];
    if (engine::Text* t = titleText.Get()) t->text = item.Title;
    if (engine::Text* t = bodyText.Get()) t->text = item.Body;
    if (engine::Text* t = dateText.Get()) t->text = item.ShortDate(Localization::CurrentLocale());
}

void NewsPanel::Close() {
    CloseNewsPopup();
}

void NewsPanel::CloseNewsPopup() {
    engine::Ref<NewsPanel> self(this);
    // The window is hidden and the opener gets its selection back when the closing animation calls
    // back, not at once. The Ref covers a panel destroyed in the meantime.
    AnimationOut([self] {
        NewsPanel* panel = self.Get();
        if (!panel) return;
        if (engine::GameObject* obj = panel->Window()) obj->SetActive(false);
        panel->opener_.Restore();
    });
}
