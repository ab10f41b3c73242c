// The desktop's purchasing service: a store for development and testing that sells the products of its
// own catalog file at prices in the player's currency (ICU), asks for confirmation on a payment sheet,
// and delivers each purchase with a Google Play style receipt signed by its receipt key. A purchase is
// kept in its ledger until the game confirms it, and delivered again on every start until then; owned
// non-consumables are delivered again by RestoreTransactions.
//
// The receipt key is a setting: the embedded title service's development key makes its receipts valid
// there; any other key (a standalone service with a real one) gets them refused.
//   DevelopmentStore::Options o;  o.catalogFile = …;  o.signingKeyFile = …;  o.ledgerFile = …;
//   PurchasingService::SetCurrent(std::make_shared<DevelopmentStore>(o));
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/store/DevelopmentStoreLedger.h"
#include "engine/store/PurchaseFailureReason.h"
#include "engine/store/PurchasingService.h"

namespace engine {

class DevelopmentStoreConfirm;
class ReceiptSigner;

class DevelopmentStore : public PurchasingService, public std::enable_shared_from_this<DevelopmentStore> {
public:
    struct Options {
        std::filesystem::path catalogFile;     // {"packageName", "products": [{"id", "title", "description",
                                               // "prices": {"USD": 0.99, …}}]}
        std::filesystem::path signingKeyFile;  // PEM RSA private key
        bool createSigningKey = false;         // make a key there when the file is absent
        std::filesystem::path ledgerFile;      // pending and owned purchases
        std::string locale;  // the player's locale for currency and notation; empty: the system's
    };

    explicit DevelopmentStore(Options options);
    ~DevelopmentStore() override;

    void Initialize(const std::vector<ProductDefinition>& products, PurchasingListener* listener) override;
    void RemoveListener(PurchasingListener* listener) override;
    const std::vector<Product>& Products() const override { return products_; }
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const Product& purchase) override;
    bool SupportsRestore() const override { return true; }
    void RestoreTransactions(std::function<void(bool)> onFinished) override;

    // The payment sheet while one is open (tests and screenshots answer it), else null.
    DevelopmentStoreConfirm* OpenConfirmation() const { return confirm_.Get(); }
    const DevelopmentStoreLedger& ledger() const { return ledger_; }
    const std::string& currencyCode() const { return currency_; }

private:
    void Start(std::vector<ProductDefinition> definitions);
    bool LoadCatalog(const std::vector<ProductDefinition>& definitions);
    void Buy(const Product& product);
    void Deliver(const DevelopmentStoreLedger::Entry& entry);
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    // Runs `work` on the main thread next frame, unless the store was re-initialized or is gone.
    void Later(std::function<void(DevelopmentStore&)> work);

    Options options_;
    std::string locale_, currency_, packageName_;
    std::vector<Product> products_;
    PurchasingListener* listener_ = nullptr;
    std::unique_ptr<ReceiptSigner> signer_;
    DevelopmentStoreLedger ledger_;
    Ref<DevelopmentStoreConfirm> confirm_;
    uint64_t generation_ = 0;
    bool initialized_ = false;
};

}  // namespace engine
