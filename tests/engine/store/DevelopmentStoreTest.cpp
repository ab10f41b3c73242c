// The desktop development store: prices in the player's currency, the payment sheet answered once,
// receipts signed with the receipt key over the exact purchase data, and the ledger that keeps a paid
// purchase until the game confirms it — delivered again by a new store on the same files (the next
// start) — and owned upgrades for restore.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/app/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/DevelopmentStore.h"
#include "engine/store/DevelopmentStoreConfirm.h"
#include "engine/store/PriceFormat.h"
#include "engine/store/PurchasingListener.h"
#include "engine/store/ReceiptSigner.h"
#include "engine/ui/Button.h"
#include "support/TempFolder.h"

using namespace engine;
using nlohmann::json;

namespace {

// Records each callback so a test can check how often and in what order it came. Products are
// copied into `delivered`, so a test can still confirm or compare them long after ProcessPurchase
// has returned.
struct Listener : PurchasingListener {
    int initialized = 0;
    std::vector<InitializationFailureReason> initFailures;
    std::vector<Product> delivered;
    std::vector<PurchaseFailureReason> failures;
    // Pending keeps a delivered purchase in the ledger until the test calls
    // ConfirmPendingPurchase. A test that sets Complete before buying has the purchase finished by
    // the answer itself.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Pending;

    void OnInitialized(PurchasingService&) override { ++initialized; }
    void OnInitializeFailed(InitializationFailureReason r) override { initFailures.push_back(r); }
    PurchaseProcessingResult ProcessPurchase(const Product& p) override {
        delivered.push_back(p);
        return answer;
    }
    void OnPurchaseFailed(const Product&, PurchaseFailureReason r) override { failures.push_back(r); }
};

// True when `signature` (Base64) is the RSA-SHA1 signature of `data` by the key in `pemFile`.
bool Verifies(const std::filesystem::path& pemFile, const std::string& data, const std::string& signature) {
    std::ifstream in(pemFile);
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    // The BIO reads from `pem` in place, so that string has to outlive it. The parsed key does not
    // depend on the BIO, which can be freed at once. A file that cannot be read gives empty text,
    // hence a null key and the answer false.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // Base64 turns four characters into three bytes, so a buffer as long as the text always has
    // room.
    std::vector<unsigned char> raw(signature.size());
    const int decoded = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(signature.data()),
                                        static_cast<int>(signature.size()));
    // EVP_DecodeBlock counts the padding as bytes.
    std::size_t size = decoded > 0 ? static_cast<std::size_t>(decoded) : 0;
    // Take one byte off for each trailing '='. A 256-byte signature is 344 characters ending in
    // two '=': the decoder reports 258, and 258 - 2 = 256. With the extra zero bytes left on, a
    // good signature would fail to verify.
    for (auto it = signature.rbegin(); it != signature.rend() && *it == '=' && size > 0; ++it) --size;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The null check comes first so that no missing key reaches OpenSSL. Only a result of 1 means
    // a match; a mismatch gives 0 and errors may be negative, so the result cannot be used as a
    // plain truth value.
    const bool ok = key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1 &&
                    EVP_DigestVerify(ctx, raw.data(), size,
                                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// Gives each test its own folder with a catalog and a receipt key, and a runtime to advance by
// hand. `dir` is declared before `runtime`, so the runtime is destroyed first and the folder is
// removed after it.
class DevelopmentStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a store reads it. The upgrade has a dollar price only, which the
        // currency fallback test depends on.
        std::ofstream(dir.path() / "catalog.json") << R"json({"packageName": "org.example.game", "products": [
            {"id": "gems_100", "title": "100 Gems (Game)", "description": "A pouch", "prices": {"USD": 0.99, "EUR": 0.99}},
            {"id": "upgrade", "title": "No Ads (Game)", "description": "Quiet", "prices": {"USD": 2.99}}]})json";
        // The key has to exist before a store starts, because a store that finds no key file
        // reports itself unavailable instead of initializing.
        auto signer = ReceiptSigner::LoadOrCreate(KeyFile());
        ASSERT_TRUE(signer) << signer.error().message;
    }
    std::filesystem::path KeyFile() const { return dir.path() / "key.pem"; }
    // Every call names the same files, so a second store built within one test finds the ledger
    // the first one left. That is how the tests play the next start of the game.
    DevelopmentStore::Options Options(const std::string& locale = "en_US") const {
        DevelopmentStore::Options o;
        o.catalogFile = dir.path() / "catalog.json";
        o.signingKeyFile = KeyFile();
        o.ledgerFile = dir.path() / "store" / "ledger.json";
        o.locale = locale;
        return o;
    }
    // Builds and initializes a store, then runs one frame, since OnInitialized arrives during a
    // step and not inside Initialize. The store is given the listener's address, so the listener
    // must stay alive, or be removed, for as long as the store may call it.
    std::shared_ptr<DevelopmentStore> Started(Listener& listener, const std::string& locale = "en_US") {
        auto store = std::make_shared<DevelopmentStore>(Options(locale));
        store->Initialize({{"gems_100", ProductType::Consumable},
                           {"upgrade", ProductType::NonConsumable},
                           {"unknown", ProductType::Consumable}},
                          &listener);
        Step();
        return store;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime.Step(1.0 / 60);
    }
    // Starts a purchase and answers its payment sheet.
    void Buy(DevelopmentStore& store, const std::string& id, bool pay = true) {
        store.InitiatePurchase(id);
        DevelopmentStoreConfirm* sheet = store.OpenConfirmation();
        // A failed ASSERT returns from Buy only, not from the test that called it, so callers
        // still check what was delivered.
        ASSERT_NE(sheet, nullptr);
        if (pay)
            sheet->buyButton->onClick.Invoke();
        else
            sheet->cancelButton->onClick.Invoke();
        Step();
    }

    testsupport::TempFolder dir;
    Runtime runtime;
};

TEST(PriceFormatTest, PricesInThePlayersCurrencyAndNotation) {
    // Each row checks the whole text: symbol, its side, the separators and the kind of space.
    // 1234.5 in fr_FR gains a second decimal and a narrow no-break space between thousands, while
    // yen are shown without decimals.
    struct Case {
        double amount;
        const char* currency;
        const char* locale;
        const char* shown;
    } cases[] = {
        {0.99, "USD", "en_US", "$0.99"},
        {0.99, "EUR", "de_DE", "0,99\u00a0€"},
        {1234.5, "EUR", "fr_FR", "1\u202f234,50\u00a0€"},
        {160, "JPY", "ja_JP", "￥160"},
        {4.99, "BRL", "pt_BR", "R$\u00a04,99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceFormat::Currency(c.amount, c.currency, c.locale), c.shown) << c.locale;
    EXPECT_EQ(PriceFormat::CurrencyOfLocale("de_DE"), "EUR");
    EXPECT_EQ(PriceFormat::CurrencyOfLocale("ja_JP"), "JPY");
    EXPECT_EQ(PriceFormat::CurrencyOfLocale("en_US"), "USD");
}

TEST_F(DevelopmentStoreTest, SellsItsCatalogsProductsInThePlayersCurrency) {
    Listener listener;
    auto store = Started(listener, "de_DE");
    ASSERT_EQ(listener.initialized, 1);
    // Started asks for three products and the catalog holds two of them, so "unknown" is dropped
    // without failing the initialization.
    ASSERT_EQ(store->Products().size(), 2u) << "a product its catalog does not hold is not sold";
    const Product* gems = store->FindProduct("gems_100");
    ASSERT_NE(gems, nullptr);
    EXPECT_EQ(gems->metadata.localizedTitle, "100 Gems (Game)");
    EXPECT_EQ(gems->metadata.isoCurrencyCode, "EUR");
    EXPECT_EQ(gems->metadata.localizedPriceString, "0,99\u00a0€");
    // A currency the catalog has no price in falls back to dollars, still in the player's notation.
    EXPECT_EQ(store->FindProduct("upgrade")->metadata.isoCurrencyCode, "USD");
    EXPECT_EQ(store->FindProduct("upgrade")->metadata.localizedPriceString, "2,99\u00a0$");
    EXPECT_EQ(store->FindProduct("unknown"), nullptr);
}

TEST_F(DevelopmentStoreTest, APaidPurchaseCarriesAReceiptSignedOverItsExactPurchaseData) {
    Listener listener;
    auto store = Started(listener);
    Buy(*store, "gems_100");
    ASSERT_EQ(listener.delivered.size(), 1u);
    const Product& purchase = listener.delivered[0];
    ASSERT_TRUE(purchase.hasReceipt());
    // The receipt is JSON within JSON: its Payload is a string to be parsed again, and the "json"
    // inside that is a string once more. The signature covers that innermost string byte for byte,
    // so it is checked as received, never after parsing and writing it out again.
    const json receipt = json::parse(purchase.receipt);
    EXPECT_EQ(receipt["Store"], "GooglePlay");
    EXPECT_EQ(receipt["TransactionID"], purchase.transactionID);
    const json payload = json::parse(receipt["Payload"].get<std::string>());
    const std::string data = payload["json"];
    const json purchaseData = json::parse(data);
    EXPECT_EQ(purchaseData["orderId"], purchase.transactionID);
    EXPECT_EQ(purchaseData["productId"], "gems_100");
    EXPECT_EQ(purchaseData["packageName"], "org.example.game");
    EXPECT_EQ(purchaseData["purchaseState"], 0);
    EXPECT_TRUE(Verifies(KeyFile(), data, payload["signature"]));
    // One added space leaves the JSON's meaning unchanged but must break the signature.
    EXPECT_FALSE(Verifies(KeyFile(), data + " ", payload["signature"]));
}

TEST_F(DevelopmentStoreTest, AnUnconfirmedPurchaseComesAgainOnTheNextStartUntilConfirmed) {
    std::string transaction;
    {
        Listener listener;
        auto store = Started(listener);
        Buy(*store, "gems_100");
        ASSERT_EQ(listener.delivered.size(), 1u);
        transaction = listener.delivered[0].transactionID;
        EXPECT_EQ(store->ledger().pending().size(), 1u);
        // The listener is about to go out of scope while the runtime lives on, so it is taken off
        // the store first.
        store->RemoveListener(&listener);
    }
    Listener second;
    // The single step in Started covers both the initialization and the delivery of the purchase
    // left in the ledger.
    auto again = Started(second);
    ASSERT_EQ(second.delivered.size(), 1u) << "delivered once after the store has initialized";
    EXPECT_EQ(second.delivered[0].transactionID, transaction);
    EXPECT_EQ(second.delivered[0].metadata.isoCurrencyCode, "USD") << "with the product's store data";
    again->ConfirmPendingPurchase(second.delivered[0]);
    EXPECT_TRUE(again->ledger().pending().empty());

    // Started reads the ledger file anew, so this also shows that the confirmation reached the
    // disk and not just the memory of the second store.
    Listener third;
    auto thirdStart = Started(third);
    EXPECT_TRUE(third.delivered.empty()) << "a confirmed purchase is never delivered again";
}

TEST_F(DevelopmentStoreTest, TheSheetAnswersOnceAndCancellingPaysNothing) {
    Listener listener;
    listener.answer = PurchaseProcessingResult::Complete;
    auto store = Started(listener);
    store->InitiatePurchase("gems_100");
    DevelopmentStoreConfirm* sheet = store->OpenConfirmation();
    ASSERT_NE(sheet, nullptr);
    store->InitiatePurchase("gems_100");  // a second press while the sheet is up
    Step();
    EXPECT_EQ(listener.failures,
              std::vector<PurchaseFailureReason>{PurchaseFailureReason::ExistingPurchasePending});
    // The refused second request has left the first sheet open and usable. Both clicks come before
    // the next step, so the second cannot count on a frame in between to have closed the sheet.
    sheet->buyButton->onClick.Invoke();
    sheet->buyButton->onClick.Invoke();  // a double click pays once
    Step();
    EXPECT_EQ(listener.delivered.size(), 1u);
    EXPECT_TRUE(store->ledger().pending().empty()) << "answered Complete: finished at once";

    // The first purchase is finished, so the consumable can be offered again. Cancelling adds a
    // failure after the earlier ExistingPurchasePending, which is why only the last entry is
    // checked.
    Buy(*store, "gems_100", false);
    EXPECT_EQ(listener.delivered.size(), 1u);
    EXPECT_EQ(listener.failures.back(), PurchaseFailureReason::UserCancelled);
}

TEST_F(DevelopmentStoreTest, AnOwnedUpgradeIsNotSoldTwiceAndIsRestored) {
    Listener listener;
    auto store = Started(listener);
    Buy(*store, "upgrade");
    ASSERT_EQ(listener.delivered.size(), 1u);
    store->ConfirmPendingPurchase(listener.delivered[0]);
    EXPECT_TRUE(store->ledger().Owns("upgrade"));

    // Ownership is checked before any sheet opens: the request ends in DuplicateTransaction and
    // there is nothing to pay.
    store->InitiatePurchase("upgrade");
    Step();
    EXPECT_EQ(store->OpenConfirmation(), nullptr);
    EXPECT_EQ(listener.failures,
              std::vector<PurchaseFailureReason>{PurchaseFailureReason::DuplicateTransaction});

    int restoreAnswers = 0;
    bool restored = false;
    // The callback writes to locals by reference, so the step that runs it has to come before they
    // go out of scope. Counting the calls shows it is answered exactly once.
    store->RestoreTransactions([&](bool ok) {
        ++restoreAnswers;
        restored = ok;
    });
    Step();
    EXPECT_EQ(restoreAnswers, 1);
    EXPECT_TRUE(restored);
    ASSERT_EQ(listener.delivered.size(), 2u);
    // Restoring hands over the original purchase, with the same transaction and receipt, rather
    // than making a new one.
    EXPECT_EQ(listener.delivered[1].transactionID, listener.delivered[0].transactionID);
    EXPECT_EQ(listener.delivered[1].receipt, listener.delivered[0].receipt);
}

TEST_F(DevelopmentStoreTest, WithoutItsReceiptKeyTheStoreIsUnavailable) {
    DevelopmentStore::Options o = Options();
    o.signingKeyFile = dir.path() / "absent.pem";
    auto store = std::make_shared<DevelopmentStore>(o);
    Listener listener;
    store->Initialize({{"gems_100", ProductType::Consumable}}, &listener);
    Step();
    EXPECT_EQ(listener.initialized, 0);
    // Comparing the whole vector also proves that the failure was reported only once.
    EXPECT_EQ(listener.initFailures,
              std::vector<InitializationFailureReason>{InitializationFailureReason::PurchasingUnavailable});
    EXPECT_TRUE(Log::Contains("no signing key at"));
}

TEST_F(DevelopmentStoreTest, ARemovedListenerHearsNothingMore) {
    Listener listener;
    auto store = std::make_shared<DevelopmentStore>(Options());
    store->Initialize({{"gems_100", ProductType::Consumable}}, &listener);
    // Removed before the first step, while the answer to Initialize is still outstanding, so that
    // answer must be dropped.
    store->RemoveListener(&listener);
    Step();
    EXPECT_EQ(listener.initialized, 0);
}

}  // namespace
