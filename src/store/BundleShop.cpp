/*
 * Fetches the bundle store, filters its items and creates a card for each one that passes.
 * LoadStoreItems clears the old cards and sends a numbered request, and only the answer to the
 * latest number reaches ShowStore. ShowStore checks the shape of the JSON step by step, so a
 * malformed item costs only its own card. itemCards holds what was created; it decides between
 * ribbon and empty notice, and ClearStoreItems destroys the cards through it.
 */
#include "store/BundleShop.h"

#include <algorithm>

#include "backend/BackendAPI.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "store/BundlePopupPanel.h"
#include "store/VirtualItemCard.h"

namespace {

using nlohmann::json;

void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
    if (engine::GameObject* o = obj.Get()) o->SetActive(active);
}

// The store keeps JSON data either as an object or as its text.
json Parsed(const json& value) {
    // Text is parsed with exceptions off: bad JSON gives a discarded value, which is not an object
    // and so fails the callers' is_object tests.
    return value.is_string() ? json::parse(value.get<std::string>(), nullptr, false) : value;
}

}  // namespace

void BundleShop::Start() {
    SetActive(emptySetPanel, false);
}

void BundleShop::LoadStoreItems() {
    ClearStoreItems();
    // If the tab is loaded twice quickly, the requests get numbers 1 and 2; the answer to 1 no
    // longer matches request_ and is dropped, so the cards are not built twice.
    const int request = ++request_;
    engine::Ref<BundleShop> self(this);
    BackendAPI::GetStoreItems(
        "bundle_store",
        [self, request](const PlayFabResult& r) {
            if (BundleShop* shop = self.Get(); shop && shop->request_ == request) shop->ShowStore(r.data);
        },
        [](const PlayFabError& error) {
            engine::Log::Error("PlayFab Error: GetStoreItems (" + std::to_string(error.Error) + ") " +
                               error.GenerateErrorReport());
        });
}

void BundleShop::ClearStoreItems() {
    SetActive(emptySetPanel, false);
    // A card may already have been destroyed elsewhere, so each Ref is tested; the list is emptied
    // only after the objects behind it are dealt with.
    for (const auto& card : itemCards)
        if (VirtualItemCard* c = card.Get()) engine::GameObject::Destroy(&c->gameObject());
    itemCards.clear();
}

// Cards are added to itemCards without clearing it first; LoadStoreItems has done that before the
// request went out.
void BundleShop::ShowStore(const json& answer) {
    const json marketing = answer.value("MarketingData", json::object());
    // value() throws on anything but an object, so each level is tested before the next is read.
    // Missing metadata leads to an empty allowed list, and then no card is made.
    const json metadata = marketing.is_object() ? Parsed(marketing.value("Metadata", json())) : json();
    const json allowed =
        metadata.is_object() ? metadata.value("allowedBundles", json::array()) : json::array();
    const json items = answer.value("Store", json::array());
    if (!allowed.is_array() || !items.is_array()) {
        engine::Log::Warning("BundleShop: the bundle store's answer lists no allowed bundles");
    } else {
        for (const json& item : items) {
            if (!item.is_object()) continue;
            const std::string id = item.value("ItemId", std::string());
            // Compared as JSON values, so a list entry that is not a string simply never matches.
            if (std::find(allowed.begin(), allowed.end(), json(id)) == allowed.end()) continue;
            const bool hidden = SaveData::Store().LoadBool(BundlePopupPanel::HideKey(id), false);
            engine::Log::Info(std::string("Hide: ") + (hidden ? "True" : "False") + " " + id);
            if (hidden) continue;
            const json custom = Parsed(item.value("CustomData", json()));
            const json prices = item.value("VirtualCurrencyPrices", json::object());
            // An item without both prices is not something the store offers; it is skipped.
            if (!custom.is_object() || !custom.contains("listPrice") ||
                !custom["listPrice"].is_number_integer() || !prices.is_object() || !prices.contains("GM") ||
                !prices["GM"].is_number_integer()) {
                engine::Log::Warning("BundleShop: bundle " + id + " has no readable prices");
                continue;
            }
            if (!itemCardTemplate || !itemParent) continue;
            engine::GameObject* obj = engine::Instantiate(*itemCardTemplate, itemParent.Get());
            auto* card = obj->GetComponent<VirtualItemCard>();
            if (!card) continue;
            card->Initialize(id, custom["listPrice"].get<int32_t>(), prices["GM"].get<int32_t>());
            itemCards.emplace_back(card);
        }
    }
    // Judged by the cards really created: if every item was filtered out, the shop shows the empty
    // notice.
    if (!itemCards.empty()) {
        SetActive(specialOfferRibbon, true);
    } else {
        SetActive(emptySetPanel, true);
        SetActive(specialOfferRibbon, false);
    }
}
