/*
 * Runs a purchase from request to confirmation. Initialize queues Start, which loads the key,
 * catalog and ledger, reports to the listener and redelivers what is still pending.
 * InitiatePurchase opens the payment sheet; its Buy answer signs a receipt, records it in the
 * ledger and passes it to Deliver, the one path by which purchases reach the listener. Queued work
 * and sheet answers carry the generation_ they were made under and are dropped once it has
 * changed.
 */
#include "engine/store/DevelopmentStore.h"

#include <openssl/rand.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/store/DevelopmentStoreConfirm.h"
#include "engine/store/PriceFormat.h"
#include "engine/store/PurchasingListener.h"
#include "engine/store/ReceiptSigner.h"

namespace engine {

namespace {

using nlohmann::json;

// Two digits per byte, high half first: 0x3f gives "3f", so 8 bytes make 16 characters.
std::string RandomHex(int bytes) {
    std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
    RAND_bytes(raw.data(), bytes);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// ledger_ is built from options_, not from the moved-from parameter, so options_ must stay
// declared before it in the class.
DevelopmentStore::DevelopmentStore(Options options)
    : options_(std::move(options)), ledger_(options_.ledgerFile) {
    // The locale comes first because the currency is derived from it.
    locale_ = options_.locale.empty() ? PriceFormat::DefaultLocale() : options_.locale;
    currency_ = PriceFormat::CurrencyOfLocale(locale_);
}

// Defined here because the header only forward-declares ReceiptSigner, and unique_ptr needs the
// complete type to delete it.
DevelopmentStore::~DevelopmentStore() = default;

// Holds the store weakly, so a queued item doesn't keep it alive. The store must be owned by a
// shared_ptr: without one the weak pointer is empty and the work never runs.
void DevelopmentStore::Later(std::function<void(DevelopmentStore&)> work) {
    std::weak_ptr<DevelopmentStore> weak = weak_from_this();
    const uint64_t generation = generation_;
    MainThreadQueue::Post([weak, generation, work = std::move(work)] {
        auto store = weak.lock();
        if (store && store->generation_ == generation) work(*store);
    });
}

void DevelopmentStore::Initialize(const std::vector<ProductDefinition>& products,
                                  PurchasingListener* listener) {
    // Raised before Later reads it: work queued for the previous listener is dropped, while the
    // Start queued below carries the new number and runs.
    ++generation_;
    listener_ = listener;
    initialized_ = false;
    Later([definitions = products](DevelopmentStore& s) { s.Start(definitions); });
}

void DevelopmentStore::RemoveListener(PurchasingListener* listener) {
    // A listener that was already replaced can't disconnect its successor.
    if (listener_ != listener) return;
    listener_ = nullptr;
    ++generation_;  // nothing queued for it runs
}

void DevelopmentStore::Start(std::vector<ProductDefinition> definitions) {
    if (!listener_) return;
    auto signer = options_.createSigningKey ? ReceiptSigner::LoadOrCreate(options_.signingKeyFile)
                                            : ReceiptSigner::FromFile(options_.signingKeyFile);
    if (!signer) {
        Log::Error("Development store: " + signer.error().message);
        listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    signer_ = std::move(*signer);
    if (!LoadCatalog(definitions)) {
        listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        return;
    }
    ledger_.Load();
    // Set before OnInitialized, so the listener may start a purchase or a restore from inside that
    // callback.
    initialized_ = true;
    const uint64_t generation = generation_;
    listener_->OnInitialized(*this);
    // Purchases paid in an earlier run and never confirmed come again, as a real store does.
    const std::vector<DevelopmentStoreLedger::Entry> unconfirmed = ledger_.pending();
    // Walks a copy, since Deliver may finish entries in the ledger during the loop. The listener
    // may also remove itself or initialize again from a callback; the check in the loop then stops
    // the remaining deliveries.
    for (const auto& entry : unconfirmed) {
        if (generation != generation_ || !listener_) return;
        Deliver(entry);
    }
}

// Keeps the requested products that the catalog lists with a usable price, in the order of the
// definitions; the others are left out, and false means none remained. With currency_ "EUR" and
// prices {"USD": 0.99}, the product is offered at 0.99 USD, written in the player's locale.
bool DevelopmentStore::LoadCatalog(const std::vector<ProductDefinition>& definitions) {
    products_.clear();
    std::ifstream in(options_.catalogFile);
    // With exceptions off, a missing or malformed file gives a discarded value, which fails the
    // object check below.
    const json catalog = json::parse(in, nullptr, false);
    if (!catalog.is_object() || !catalog.contains("products") || !catalog["products"].is_array()) {
        Log::Error("Development store: no product catalog at " + options_.catalogFile.string());
        return false;
    }
    packageName_ = catalog.value("packageName", std::string());
    for (const ProductDefinition& definition : definitions) {
        for (const json& item : catalog["products"]) {
            if (!item.is_object() || item.value("id", std::string()) != definition.id) continue;
            const json prices = item.value("prices", json::object());
            std::string currency = currency_;
            if (!prices.contains(currency)) currency = "USD";
            // The first item with the id decides: without a numeric price the product is skipped,
            // and later duplicates aren't tried.
            if (!prices.contains(currency) || !prices[currency].is_number()) break;
            Product product;
            product.definition = definition;
            product.metadata.localizedTitle = item.value("title", definition.id);
            product.metadata.localizedDescription = item.value("description", std::string());
            product.metadata.isoCurrencyCode = currency;
            product.metadata.localizedPrice = prices[currency].get<double>();
            product.metadata.localizedPriceString =
                PriceFormat::Currency(product.metadata.localizedPrice, currency, locale_);
            products_.push_back(std::move(product));
            break;
        }
    }
    return !products_.empty();
}

// Refusals after initialization reach the listener through Fail, thus from the queue and not
// inside this call. Before initialization there is only the log line.
void DevelopmentStore::InitiatePurchase(const std::string& productId) {
    if (!initialized_ || !listener_) {
        Log::Error("Development store: a purchase was started before the store was initialized");
        return;
    }
    const Product* product = FindProduct(productId);
    if (!product) return Fail(productId, PurchaseFailureReason::ProductUnavailable);
    if (confirm_) return Fail(productId, PurchaseFailureReason::ExistingPurchasePending);
    // Paid but unconfirmed counts as bought here, otherwise a non-consumable could be paid twice.
    // Consumables may be bought again while an earlier one is pending.
    if (product->definition.type == ProductType::NonConsumable &&
        (ledger_.Owns(productId) || ledger_.HasPending(productId)))
        return Fail(productId, PurchaseFailureReason::DuplicateTransaction);
    std::weak_ptr<DevelopmentStore> weak = weak_from_this();
    const uint64_t generation = generation_;
    // A copy, because LoadCatalog clears products_ and the pointer would dangle by the time the
    // sheet is answered.
    const Product shown = *product;
    confirm_ = DevelopmentStoreConfirm::Show(
        shown,
        [weak, generation, shown] {
            // A sheet opened before a new Initialize or RemoveListener may still be answered;
            // nothing is paid then.
            if (auto s = weak.lock(); s && s->generation_ == generation) s->Buy(shown);
        },
        [weak, generation, productId] {
            if (auto s = weak.lock(); s && s->generation_ == generation)
                s->Fail(productId, PurchaseFailureReason::UserCancelled);
        });
}

void DevelopmentStore::Buy(const Product& product) {
    const std::string orderId = "GPA.DEV-" + RandomHex(8);
    // Google Play's purchase data, signed over its exact text.
    const std::string purchaseJson =
        json{{"orderId", orderId},      {"packageName", packageName_}, {"productId", product.definition.id},
             {"purchaseTime", NowMs()}, {"purchaseState", 0},          {"purchaseToken", RandomHex(24)}}
            .dump();
    // The purchase data goes in as a string, not as a nested object, so the reader gets back
    // exactly the text that was signed. The payload is in turn a string inside the receipt.
    const std::string payload =
        json{{"json", purchaseJson}, {"signature", signer_->Sign(purchaseJson)}}.dump();
    DevelopmentStoreLedger::Entry entry;
    entry.productId = product.definition.id;
    entry.transactionId = orderId;
    entry.receipt = json{{"Store", "GooglePlay"}, {"TransactionID", orderId}, {"Payload", payload}}.dump();
    entry.type = product.definition.type;
    // Kept before it is delivered: a game killed from here on gets it again on its next start.
    if (!ledger_.AddPending(entry)) return Fail(product.definition.id, PurchaseFailureReason::Unknown);
    Log::Info("Development store: paid " + product.definition.id + " (" + orderId + ")");
    Deliver(entry);
}

// Serves new, pending and restored purchases alike. Id and type come from the ledger entry, so a
// purchase whose product has left the catalog is still delivered, just without title and price.
void DevelopmentStore::Deliver(const DevelopmentStoreLedger::Entry& entry) {
    if (!listener_) return;
    const Product* known = FindProduct(entry.productId);
    Product purchase;
    if (known) purchase = *known;
    purchase.definition.id = entry.productId;
    purchase.definition.type = entry.type;
    purchase.transactionID = entry.transactionId;
    purchase.receipt = entry.receipt;
    // Any answer but Complete leaves the entry as it is until ConfirmPendingPurchase is called
    // with this transaction ID.
    if (listener_->ProcessPurchase(purchase) == PurchaseProcessingResult::Complete)
        ledger_.Finish(entry.transactionId);
}

void DevelopmentStore::ConfirmPendingPurchase(const Product& purchase) {
    // Products straight from the catalog carry no transaction ID; those handed out by Deliver do.
    if (purchase.transactionID.empty()) return;
    ledger_.Finish(purchase.transactionID);
}

void DevelopmentStore::RestoreTransactions(std::function<void(bool)> onFinished) {
    if (!initialized_) {
        // Answered at once, inside the call; a restore that does run answers later, from the
        // queue, after its last delivery.
        if (onFinished) onFinished(false);
        return;
    }
    Later([onFinished = std::move(onFinished)](DevelopmentStore& s) {
        // Copied for the same reason as in Start: Deliver can change the ledger.
        const std::vector<DevelopmentStoreLedger::Entry> owned = s.ledger_.owned();
        for (const auto& entry : owned) s.Deliver(entry);
        if (onFinished) onFinished(true);
    });
}

// The product is looked up when the work runs, not when it is queued. An unknown id still gives
// the listener a product with that id and otherwise default fields.
void DevelopmentStore::Fail(const std::string& productId, PurchaseFailureReason reason) {
    Later([productId, reason](DevelopmentStore& s) {
        if (!s.listener_) return;
        Product product;
        if (const Product* known = s.FindProduct(productId)) product = *known;
        product.definition.id = productId;
        s.listener_->OnPurchaseFailed(product, reason);
    });
}

}  // namespace engine
