/*
 * Sells the backend's store items through the platform's purchasing service and has the backend
 * validate each receipt before the purchase is confirmed. Start fetches the items,
 * InitializePurchasing registers them, and OnInitialized creates cards for those the platform
 * knows. A purchase then runs from BuyProductID to ProcessPurchase and Validate, and ends in
 * OnValidated or OnValidationFailed. Until Confirm is called the purchase stays pending with the
 * store, so an interrupted one is not lost. loadingPopup, validating_ and refused_ guard against a
 * second purchase, a second validation and a repeated refusal.
 */
#include "store/IAPManager.h"

#include <chrono>
#include <cmath>

#include "backend/PlayFabClientAPI.h"
#include "core/GameEvent.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/store/PurchasingService.h"
#include "engine/ui/Text.h"
#include "store/GooglePurchase.h"
#include "store/ShopItemCard.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"

IAPManager* IAPManager::instance_ = nullptr;

void IAPManager::Awake() {
    if (!instance_) instance_ = this;
    shopItemCards.clear();
    // Serves both as the product id to compare with and as the save key that records the upgrade
    // as owned.
    removeAdUpgradeProductId = "upgrade.removead";
    refused_ = RefusedReceipts(RefusedReceipts::DefaultFile());
    // Loaded in Awake, before Start can lead to any delivery, so ProcessPurchase already knows the
    // receipts refused in earlier runs.
    refused_.Load();
}

void IAPManager::OnDestroy() {
    // The purchasing service outlives the scene: it must not call a manager that is gone.
    if (engine::PurchasingService* service = storeController ? storeController : initializing_)
        service->RemoveListener(this);
    if (instance_ == this) instance_ = nullptr;
}

void IAPManager::Start() {
    engine::Log::Info("Refresh IAP Items");
    engine::Ref<IAPManager> self(this);
    // The product list has to come first, because the purchasing service is initialized with the
    // ids found in it.
    PlayFabClientAPI::GetStoreItems(
        "iap_store",
        [self](const PlayFabResult& r) {
            IAPManager* manager = self.Get();
            if (!manager) return;
            const nlohmann::json& items = r.data.value("Store", nlohmann::json::array());
            // An answer whose "Store" is not a list counts as an empty one, so the loops over
            // storeItems can rely on an array.
            manager->storeItems = items.is_array() ? items : nlohmann::json::array();
            manager->InitializePurchasing();
        },
        [](const PlayFabError& error) { engine::Log::Error(error.GenerateErrorReport()); });
}

int IAPManager::PriceInHundredths(double localizedPrice) {
    // Rounded, not cut off: 19.99 * 100 is 1998.9999999999998 in a double, which a plain cast
    // would turn into 1998 instead of 1999.
    return static_cast<int>(std::llround(localizedPrice * 100));
}

void IAPManager::InitializePurchasing() {
    // A start that has succeeded or is still running is not repeated, so the products are
    // registered once and the cards are not created twice.
    if (IsInitialized() || initializing_) return;
    engine::PurchasingService* service = engine::PurchasingService::Current();
    if (!service) {
        // A missing service takes the same path as a failure reported by the service itself.
        OnInitializeFailed(engine::InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    std::vector<engine::ProductDefinition> products;
    for (const nlohmann::json& item : storeItems) {
        const std::string id = item.is_object() ? item.value("ItemId", std::string()) : std::string();
        if (id.empty()) continue;
        // The upgrade is owned once and can be restored; gems are bought again and again.
        products.push_back({id, id == removeAdUpgradeProductId ? engine::ProductType::NonConsumable
                                                               : engine::ProductType::Consumable});
    }
    // Set before the call, because the service may answer from inside Initialize and both answers
    // clear it; set afterwards, it would look like a start that never ends.
    initializing_ = service;
    service->Initialize(products, this);
}

void IAPManager::OnInitialized(engine::PurchasingService& service) {
    initializing_ = nullptr;
    // From here on purchases, confirmations and the clean-up in OnDestroy go through
    // storeController.
    storeController = &service;
    for (const nlohmann::json& item : storeItems) {
        const std::string id = item.is_object() ? item.value("ItemId", std::string()) : std::string();
        // Only a product the platform knows has a title and a price to show, so an item listed by
        // the backend alone gets no card.
        const engine::Product* product = service.FindProduct(id);
        if (!product) {
            engine::Log::Warning("IAP: the platform store does not sell " + id + "; it is not shown");
            continue;
        }
        const engine::ProductMetadata& meta = product->metadata;
        engine::Log::Info(meta.localizedTitle + ": " + meta.localizedPriceString);
        if (!shopItemCardTemplate || !shopItemParent) continue;
        engine::GameObject* obj = engine::Instantiate(*shopItemCardTemplate, shopItemParent.Get());
        if (auto* card = obj->GetComponent<ShopItemCard>()) {
            card->Initialize(id, meta.localizedTitle, meta.localizedDescription, meta.localizedPriceString,
                             "");
            shopItemCards.emplace_back(card);
        }
    }
}

void IAPManager::OnInitializeFailed(engine::InitializationFailureReason reason) {
    initializing_ = nullptr;
    engine::Log::Info("OnInitializeFailed InitializationFailureReason:" +
                      std::string(engine::ToName(reason)));
}

void IAPManager::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        engine::Log::Error("IAP Service is not initialized!");
        return;
    }
    // One purchase at a time: its loading popup is up until the store or the backend has answered.
    if (loadingPopup) return;
    engine::Log::Info("Buying product: " + productId);
    if (PopupSpawner* spawner = PopupSpawner::Instance()) loadingPopup = spawner->SpawnMiniLoadingPopup();
    storeController->InitiatePurchase(productId);
}

void IAPManager::OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) {
    // Closing the popup also lifts the block in BuyProductID, so the player can try again.
    CloseLoadingPopup();
    engine::Log::Info("OnPurchaseFailed: FAIL. Product: '" + product.definition.id +
                      "', PurchaseFailureReason: " + std::string(engine::ToName(reason)));
}

// The return value tells the store what to do with the purchase: Pending keeps it there until
// Confirm is called, Complete lets the store finish it now. A purchase sent to the backend must
// return Pending, because the answer comes later and may be a failure.
engine::PurchaseProcessingResult IAPManager::ProcessPurchase(const engine::Product& purchase) {
    const bool known = storeController && storeController->FindProduct(purchase.definition.id) != nullptr;
    if (IsInitialized() && known && purchase.hasReceipt()) {
        engine::Log::Info("Processing transaction: " + purchase.transactionID);
        auto receipt = GooglePurchase::Parse(purchase.receipt);
        if (!receipt) {
            // Kept with the store: a receipt this build cannot read is never thrown away with its payment.
            engine::Log::Error("IAP: the receipt of " + purchase.transactionID + " cannot be read");
            CloseLoadingPopup();
            return engine::PurchaseProcessingResult::Pending;
        }
        // Tested before Validate, so a receipt already on file is not sent again and the player
        // does not see the same error at every start.
        if (refused_.Contains(purchase.transactionID)) {
            // Refused before and kept aside, but still with the store (the game stopped before it could
            // confirm): the store may forget it now, without asking the backend or the player again.
            engine::Log::Info("IAP: " + purchase.transactionID +
                              " was refused before; confirmed to the store");
            CloseLoadingPopup();
            return engine::PurchaseProcessingResult::Complete;
        }
        Validate(purchase, receipt->payloadData.json, receipt->payloadData.signature);
        return engine::PurchaseProcessingResult::Pending;
    }
    if (IsInitialized()) {
        engine::Log::Warning(known ? "Attempted to process purchase with no receipt: ignoring"
                                   : "Attempted to process purchase with unknown product. Ignoring");
    }
    CloseLoadingPopup();
    return engine::PurchaseProcessingResult::Complete;
}

void IAPManager::Validate(const engine::Product& purchase, const std::string& receiptJson,
                          const std::string& signature) {
    // A purchase delivered again while its validation is on its way is validated once.
    if (!validating_.insert(purchase.transactionID).second) return;
    engine::Ref<IAPManager> self(this);
    // A copy for the callbacks, which may run after the caller's purchase object is gone.
    const engine::Product product = purchase;
    PlayFabClientAPI::ValidateGooglePlayPurchase(
        purchase.metadata.isoCurrencyCode, PriceInHundredths(purchase.metadata.localizedPrice), receiptJson,
        signature,
        [self, product](const PlayFabResult& r) {
            if (IAPManager* manager = self.Get()) manager->OnValidated(product, r.data);
        },
        [self, product](const PlayFabError& error) {
            if (IAPManager* manager = self.Get()) manager->OnValidationFailed(product, error);
        });
}

// Sorts failures by whether asking again could help. An invalid receipt is put on file and
// confirmed, one already used is just confirmed, and anything else, such as a lost connection, is
// left pending.
void IAPManager::OnValidationFailed(const engine::Product& purchase, const PlayFabError& error) {
    validating_.erase(purchase.transactionID);
    CloseLoadingPopup();
    if (error.Error == INVALID_RECEIPT) {
        Refuse(purchase, error);
        return;
    }
    engine::Log::Info("Google play purchase validation failed: " + error.GenerateErrorReport());
    if (error.Error == RECEIPT_ALREADY_USED) {
        // Fulfilled before (this game was stopped before it could confirm): the store may forget it.
        engine::Log::Info("IAP: " + purchase.transactionID + " was fulfilled before; confirmed to the store");
        Confirm(purchase);
        // The goods were granted earlier, so the event is raised as for a fresh success and
        // listeners can update what they show.
        if (successPurchaseEvent) successPurchaseEvent->Raise();
    }
    // Any other failure leaves the purchase with the store, to be validated on the next start.
}

void IAPManager::Refuse(const engine::Product& purchase, const PlayFabError& error) {
    RefusedReceipts::Entry entry;
    entry.transactionId = purchase.transactionID;
    entry.productId = purchase.definition.id;
    // The full receipt is stored because the store may drop its own copy once the purchase is
    // confirmed.
    entry.receipt = purchase.receipt;
    entry.errorCode = error.Error;
    entry.errorMessage = error.ErrorMessage;
    entry.refusedAt =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Only a receipt that is safely kept leaves the store; otherwise it stays pending, as before.
    if (engine::Result<void> kept = refused_.Add(entry); !kept) {
        engine::Log::Error("IAP: the service refused the receipt of " + purchase.transactionID +
                           " as invalid, but " + kept.error().message + "; it stays with the store");
        return;
    }
    // The transaction and the service's words only: the receipt's data, token and signature stay in the file.
    engine::Log::Error("IAP: the service refused the receipt of " + purchase.transactionID + " (" +
                       purchase.definition.id + ") as invalid (" + std::to_string(error.Error) + " " +
                       error.ErrorMessage + "); kept with the refused receipts, not delivered again");
    Confirm(purchase);
    if (PopupSpawner* spawner = PopupSpawner::Instance())
        if (SimplePopupPanel* popup = spawner->SpawnSimplePopup())
            if (engine::Text* t = popup->contentText.Get())
                t->text = Localization::GetText(WordIDs::ERROR) + " (" + std::to_string(error.Error) + ")";
}

void IAPManager::OnValidated(const engine::Product& purchase, const nlohmann::json& answer) {
    validating_.erase(purchase.transactionID);
    // The backend has accepted the receipt by now, so the store can be told first; what follows
    // only updates the local game.
    Confirm(purchase);
    const nlohmann::json fulfillments = answer.value("Fulfillments", nlohmann::json::array());
    // Each level is tested before it is opened, since an answer may carry no fulfillments. Only
    // the first item of the first fulfillment is compared: if its ItemId is "upgrade.removead",
    // the flag is saved; for other products nothing is stored here.
    if (fulfillments.is_array() && !fulfillments.empty() && fulfillments[0].is_object()) {
        const nlohmann::json items = fulfillments[0].value("FulfilledItems", nlohmann::json::array());
        if (items.is_array() && !items.empty() && items[0].is_object() &&
            items[0].value("ItemId", std::string()) == removeAdUpgradeProductId)
            SaveData::Store().SaveBool(removeAdUpgradeProductId, true);
    }
    // Raised after the flag is saved, so a listener that reads the save sees the upgrade as owned.
    if (successPurchaseEvent) successPurchaseEvent->Raise();
    CloseLoadingPopup();
    engine::Log::Info("Google play purchase validation successful!");
}

void IAPManager::Confirm(const engine::Product& purchase) {
    // Does nothing when no service is connected; the purchase then remains unconfirmed.
    if (storeController) storeController->ConfirmPendingPurchase(purchase);
}

void IAPManager::RestorePurchases() {
    if (!IsInitialized()) {
        engine::Log::Info("RestorePurchases FAIL. Not initialized.");
        return;
    }
    // Tested before the popup opens, because no callback would come to close it if the restore
    // were never started.
    if (!storeController->SupportsRestore()) {
        engine::Log::Info("RestorePurchases FAIL. Not supported on this platform. Current = " +
                          engine::Application::platformName());
        return;
    }
    engine::Log::Info("RestorePurchases started ...");
    // An open loading popup is kept, since loadingPopup can track only one and a second would
    // leave the first without an owner.
    if (PopupSpawner* spawner = PopupSpawner::Instance(); spawner && !loadingPopup)
        loadingPopup = spawner->SpawnMiniLoadingPopup();
    engine::Ref<IAPManager> self(this);
    storeController->RestoreTransactions([self](bool result) {
        engine::Log::Info(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                          ". If no further messages, no purchases available to restore.");
        // The restore is over, whatever it delivered: nothing else would close the popup.
        if (IAPManager* manager = self.Get()) manager->CloseLoadingPopup();
    });
}

void IAPManager::CloseLoadingPopup() {
    // May be called with no popup open, as when a purchase is delivered without BuyProductID
    // having run; the reset then changes nothing.
    if (LoadingPopupPanel* popup = loadingPopup.Get()) popup->Close();
    loadingPopup.Reset();
}
