/*
 * Fills the bundle offer and carries its purchase from the button to the saved unlocks. Initialize
 * must come first, because Purchase and both outcome handlers work from the id, price and world it
 * stores. Purchase opens a confirmation popup; its Yes handler sends the request, and the
 * backend's answer ends in OnPurchased or OnPurchaseFailed. purchaseInFlight_ spans the time from
 * Yes to that answer and blocks another purchase. Callbacks hold Refs and test them, since either
 * popup may be gone by the time they run.
 */
#include "store/BundlePopupPanel.h"

#include "backend/BackendAPI.h"
#include "content/AssetLoader.h"
#include "content/ContentIds.h"
#include "core/SaveData.h"
#include "core/UnlockTrackRecord.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/text/TextFormat.h"
#include "records/Track.h"
#include "records/World.h"
#include "store/BundleDiscount.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/UnlockPopupPanel.h"

namespace {

constexpr int INSUFFICIENT_FUNDS = 1059;

// Labels are optional: one that is unassigned or gone is passed over, so a layout may leave some
// out.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}

void ShowMessage(const std::string& text) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    if (SimplePopupPanel* popup = spawner->SpawnSimplePopup())
        if (engine::Text* t = popup->contentText.Get()) t->text = text;
}

std::string BundleTitle(const std::string& itemId) {
    return Localization::GetText("BUNDLE_" + ContentIds::Upper(itemId));
}

}  // namespace

// BundleShop builds its lookup with this same function, so the key written after a purchase is the
// one the shop tests.
std::string BundlePopupPanel::HideKey(const std::string& itemId) {
    return "HIDE_" + ContentIds::Upper(itemId) + "_BUNDLE";
}

void BundlePopupPanel::Initialize(const std::string& id, std::shared_ptr<const World> bundleWorld,
                                  int32_t listPrice, int32_t price) {
    itemId = id;
    world = std::move(bundleWorld);
    salePrice = price;
    const std::string upper = ContentIds::Upper(itemId);
    SetText(titleText, Localization::GetText("BUNDLE_" + upper));
    const std::size_t trackCount = trackIdMasterList.ReturnList(world.get()).size();
    const std::string description = Localization::GetText("BUNDLE_" + upper + "_DESC");
    // The translated description gets the track count as its only format argument, passed as text.
    SetText(contentText, engine::TextFormat::Format(description, {std::to_string(trackCount)}));
    if (world) {
        if (engine::Image* i = icon.Get()) i->sprite = world->iconSprite;
        if (engine::Image* b = background.Get()) b->sprite = world->backgroundSprite;
    }
    SetText(listPriceText, std::to_string(listPrice));
    SetText(salePriceText, std::to_string(salePrice));
    SetText(discountPercentageText, BundleDiscount::Text(listPrice, salePrice));
    // Without a discount the text is empty and its label is hidden. For example, a list price of
    // 1000 and a sale price of 750 show "25% off", while a list price of 0 hides the label.
    if (engine::Text* d = discountPercentageText.Get()) d->gameObject().SetActive(!d->text.empty());
    engine::Ref<BundlePopupPanel> self(this);
    if (engine::Button* b = purchaseButton.Get())
        b->onClick.AddListener([self] {
            if (BundlePopupPanel* p = self.Get()) p->Purchase();
        });
}

void BundlePopupPanel::Purchase() {
    PopupSpawner* spawner = PopupSpawner::Instance();
    // Nothing is asked without a spawner, while an earlier purchase awaits its answer, or once
    // this popup is closing.
    if (!spawner || purchaseInFlight_ || isClosing()) return;
    UnlockPopupPanel* ask = spawner->SpawnUnlockPopup();
    if (!ask) return;
    const std::string title = BundleTitle(itemId);
    SetText(ask->titleText, Localization::GetText(WordIDs::PURCHASE));
    SetText(ask->contentText, Localization::Format(WordIDs::TOOLTIP_PURCHASE_ITEM, {title}));
    SetText(ask->gemText, std::to_string(salePrice));
    engine::Ref<UnlockPopupPanel> askRef(ask);
    if (engine::Button* no = ask->buttonNo.Get())
        no->onClick.AddListener([askRef] {
            if (UnlockPopupPanel* p = askRef.Get()) p->Close();
        });
    engine::Ref<BundlePopupPanel> self(this);
    if (engine::Button* yes = ask->buttonYes.Get())
        yes->onClick.AddListener([askRef, self] {
            UnlockPopupPanel* p = askRef.Get();
            BundlePopupPanel* bundle = self.Get();
            // Yes counts once: a second press, or one while the purchase is on its way, buys nothing more.
            if (!p || p->isClosing() || !bundle || bundle->purchaseInFlight_) return;
            p->Close();
            // The flag and the disabled button are set before the request goes out, so an answer
            // that arrives at once finds them set and can undo them.
            bundle->purchaseInFlight_ = true;
            if (engine::Button* b = bundle->purchaseButton.Get()) b->interactable = false;
            // The price sent is the one Initialize stored and both popups displayed, so the player
            // is asked and charged on the same figure.
            BackendAPI::PurchaseBundle(
                bundle->itemId, bundle->salePrice,
                [self](const PlayFabResult&) {
                    if (BundlePopupPanel* b = self.Get()) b->OnPurchased();
                },
                [self](const PlayFabError& error) {
                    // Logged before the panel is tested, so the failure is recorded even when the
                    // popup has gone.
                    engine::Log::Error(error.GenerateErrorReport());
                    if (BundlePopupPanel* b = self.Get()) b->OnPurchaseFailed(error.Error);
                });
        });
}

void BundlePopupPanel::OnPurchased() {
    purchaseInFlight_ = false;
    // The unlocks are written to the local save here. Without a loader, a world or a track list
    // this step is skipped, and the rest of the completion still runs.
    if (AssetLoader* loader = AssetLoader::Instance(); loader && world) {
        if (auto tracks = loader->GetTracksWithCategory(world->worldId)) {
            for (const auto& track : *tracks) {
                const std::string key = ContentIds::Unlock(track->identifier);
                // A track without a saved record is logged and passed over; no record is created
                // for it, and the remaining tracks are still unlocked.
                if (!SaveData::Store().HasKey(key)) {
                    engine::Log::Error("Unlock track key not found");
                    continue;
                }
                // The whole record is loaded, changed and written back, which keeps its other
                // fields.
                UnlockTrackRecord record = SaveData::Store().LoadRecord<UnlockTrackRecord>(key);
                record.isUnlocked = true;
                SaveData::Store().SaveRecord(key, record);
            }
        }
    }
    ShowMessage(Localization::Format(WordIDs::TOOLTIP_PURCHASE_COMPLETED, {BundleTitle(itemId)}));
    // The hide flag is saved before the event is raised, so a listener that reloads the shop no
    // longer gets a card for this bundle.
    SaveData::Store().SaveBool(HideKey(itemId), true);
    if (successPurchaseEvent) successPurchaseEvent->Raise();
    Close();
}

void BundlePopupPanel::OnPurchaseFailed(int errorCode) {
    purchaseInFlight_ = false;
    // Only a failure enables the button again, for another try; after a success the popup closes
    // instead.
    if (engine::Button* b = purchaseButton.Get()) b->interactable = true;
    const std::string code = std::to_string(errorCode);
    // This one code gets an explanation after the number; other failures show the number alone.
    if (errorCode == INSUFFICIENT_FUNDS) {
        ShowMessage(Localization::GetText(WordIDs::ERROR) + " (" + code +
                    "): " + Localization::GetText(WordIDs::TOOLTIP_NOT_ENOUGH_GEMS));
    } else {
        ShowMessage(Localization::GetText(WordIDs::ERROR) + " (" + code + ")");
    }
}
