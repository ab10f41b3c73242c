// What must hold of the store, headless in the menu on the title service in process: a world bundle bought
// with gems unlocks every track of its world and costs its price once; gems bought in the development store
// raise the balance once; a receipt signed with another key is refused, grants nothing and is kept aside,
// never delivered again, while one the service could not answer for stays with the store; the daily gems
// come after a video watched to the end, one per ticket, never after one closed early; the free-gems
// button's label follows the language.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "backend/PlayFabClientAPI.h"
#include "core/UnlockTrackRecord.h"
#include "engine/ads/RewardedVideoPlayer.h"
#include "engine/store/DevelopmentStoreConfirm.h"
#include "engine/store/DevelopmentStoreLedger.h"
#include "engine/store/ReceiptSigner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextMetrics.h"
#include "store/BundlePopupPanel.h"
#include "store/BundleShop.h"
#include "store/DailyRewardManager.h"
#include "store/FreeGemsButtonPanel.h"
#include "store/GooglePurchase.h"
#include "store/IAPManager.h"
#include "store/RefusedReceipts.h"
#include "store/ShopItemCard.h"
#include "store/ShopPanel.h"
#include "store/ShopTabs.h"
#include "store/VirtualItemCard.h"
#include "ui/UnlockPopupPanel.h"

namespace {

using storetest::StoreSceneTest;

// Walks down one child name at a time. Once a name is missing, the null is carried through the
// rest, so callers check only the final result; a null start also gives null.
engine::GameObject* Path(engine::GameObject* from, std::initializer_list<const char*> names) {
    for (const char* name : names) from = from ? from->FindChild(name) : nullptr;
    return from;
}

// Looked up afresh on each call, because opening the menu again replaces the scene and a kept
// pointer would go stale.
engine::GameObject* Canvas() {
    return engine::SceneManager::ActiveScene()->FindRootObject("Canvas");
}

// Null while any part of the path is missing.
BundleShop* Bundles() {
    engine::GameObject* page = Path(Canvas(), {"ShopPanel", "Window", "Tabs", "BundlePage"});
    return page ? page->GetComponent<BundleShop>() : nullptr;
}

ShopPanel* Shop() {
    engine::GameObject* obj = Path(Canvas(), {"ShopPanel"});
    return obj ? obj->GetComponent<ShopPanel>() : nullptr;
}

FreeGemsButtonPanel* FreeGems() {
    engine::GameObject* obj = Path(Canvas(), {"TopBar", "FreeGemsButton"});
    return obj ? obj->GetComponent<FreeGemsButtonPanel>() : nullptr;
}

// Needs the menu open, since Bundles() is used without a null check. Empty entries in the list are
// skipped. The result is a plain pointer, so look the card up again after the offers have changed.
VirtualItemCard* CardOf(const std::string& itemId) {
    for (const auto& card : Bundles()->itemCards)
        if (card && card->itemId() == itemId) return card.Get();
    return nullptr;
}

// Returns null until the manager exists and has made the card, which lets StepUntil poll it from
// the first frame.
ShopItemCard* ProductCard(const std::string& productId) {
    if (!IAPManager::Instance()) return nullptr;
    for (const auto& card : IAPManager::Instance()->shopItemCards)
        if (card && card->shopInfo.productId == productId) return card.Get();
    return nullptr;
}

// Counts log entries that contain the text, not occurrences: an entry holding it twice adds one.
int LogCount(const std::string& text) {
    int n = 0;
    for (const auto& entry : engine::Log::Captured()) n += entry.message.find(text) != std::string::npos;
    return n;
}

// The development store's ledger on disk, as the next start reads it.
engine::DevelopmentStoreLedger DevelopmentStoreLedgerOf(const engine::DevelopmentStore::Options& options) {
    // A separate ledger object on the same file, so it shows what was saved and not what the
    // running store has in memory.
    engine::DevelopmentStoreLedger ledger(options.ledgerFile);
    ledger.Load();
    return ledger;
}

// A failed ASSERT here leaves only this helper; the calling test runs on to its next check.
void OpenShop() {
    engine::GameObject* button = Path(Canvas(), {"TopBar", "ShopButton"});
    ASSERT_NE(button, nullptr);
    button->GetComponent<engine::Button>()->onClick.Invoke();
}

// Follows the purchase from the card through the offer and the question popup to the service, then
// checks the balance, the saved unlocks and the withdrawn offer.
TEST_F(StoreSceneTest, ABundleBoughtWithGemsUnlocksEveryTrackOfItsWorldAndCostsItsPriceOnce) {
    ASSERT_TRUE(OpenMenu());
    ASSERT_EQ(Gems(), "100");
    const std::vector<std::string> world = {"crown_of_the_storm", "dragonfire_oath", "glory_unbroken"};
    // The unlock records are written some time after the menu opens. Waiting for the first one
    // makes sure the purchase changes existing records.
    ASSERT_TRUE(StepUntil([&] { return SaveData::Store().HasKey("unlock_" + world[0]); }));
    OpenShop();
    ASSERT_TRUE(StepUntil([] { return CardOf("unlock_world_power_metal") != nullptr; }));
    VirtualItemCard* card = CardOf("unlock_world_power_metal");
    EXPECT_TRUE(Shop()->Window()->activeSelf());
    EXPECT_EQ(Bundles()->itemCards.size(), 6u) << "every paid world's bundle is offered";
    EXPECT_TRUE(Bundles()->specialOfferRibbon->activeSelf());
    EXPECT_EQ(card->titleText->text, "Power Metal Pack");
    EXPECT_EQ(card->listPriceText->text, "150");
    EXPECT_EQ(card->salePriceText->text, "100");
    // Saving 50 of 150 is 33.3 percent, shown as 33.
    EXPECT_EQ(card->discountPercentageText->text, "33% off");
    ASSERT_TRUE(StepUntil([card] { return card->button->interactable; }))
        << "pressable once its world has loaded";
    ASSERT_TRUE(card->world);

    card->button->onClick.Invoke();
    auto* offer = dynamic_cast<BundlePopupPanel*>(PopupSpawner::Instance()->Topmost());
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->contentText->text,
              "Unlock all 3 Power Metal tracks: soaring vocals, blazing solos, epic choruses.");
    EXPECT_EQ(offer->discountPercentageText->text, "33% off");
    offer->purchaseButton->onClick.Invoke();
    // Purchase on the offer does not buy yet: it puts a second popup on top, which asks with the
    // price, and only its Yes spends gems.
    auto* ask = dynamic_cast<UnlockPopupPanel*>(PopupSpawner::Instance()->Topmost());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->gemText->text, "100");
    ask->buttonYes->onClick.Invoke();
    ask->buttonYes->onClick.Invoke();  // a double Yes buys once
    // Message() can also return the offer itself while that is open, so the wait excludes it and
    // ends only at the result message.
    ASSERT_TRUE(StepUntil([] { return Message() && !dynamic_cast<BundlePopupPanel*>(Message()); }));
    EXPECT_EQ(Message()->contentText->text, "Power Metal Pack unlocked. Time to shred!");
    ASSERT_TRUE(StepUntil([] { return Gems() == "0"; })) << Gems();
    for (const std::string& id : world)
        EXPECT_TRUE(SaveData::Store().LoadRecord<UnlockTrackRecord>("unlock_" + id).isUnlocked) << id;
    // This saved flag marks the bundle as hidden, and the list then drops from six cards to five.
    EXPECT_TRUE(SaveData::Store().LoadBool("HIDE_UNLOCK_WORLD_POWER_METAL_BUNDLE", false));
    EXPECT_FALSE(engine::Log::Contains("Insufficient funds")) << "the second Yes sent nothing";
    ASSERT_TRUE(StepUntil([] { return Bundles()->itemCards.size() == 5u; })) << "the offer is withdrawn";
    EXPECT_EQ(CardOf("unlock_world_power_metal"), nullptr);
    // The extra frames give a wrongly sent second purchase time to reach the service before its
    // balance is read.
    Step(60);
    EXPECT_EQ(ServiceGems(), 0) << "the price was paid once";
}

// One press must lead to one confirmation sheet, one validated receipt and one grant, with the
// store's pending entry gone at the end.
TEST_F(StoreSceneTest, GemsBoughtInTheDevelopmentStoreRaiseTheBalanceByTheProductOnce) {
    ASSERT_TRUE(OpenMenu());
    OpenShop();
    ASSERT_TRUE(StepUntil([] { return ProductCard("gems_100") != nullptr; }));
    EXPECT_EQ(IAPManager::Instance()->shopItemCards.size(), 4u);
    ShopItemCard* card = ProductCard("gems_100");
    // The card cuts the name at its last bracket and keeps the space before it, while the store's
    // own sheet below shows the full title.
    EXPECT_EQ(card->displayNameText->text, "100 Gems ");
    EXPECT_EQ(card->priceText->text, "$0.99");

    card->purchaseButton->onClick.Invoke();
    card->purchaseButton->onClick.Invoke();  // a second press while the first purchase runs buys nothing
    ASSERT_TRUE(StepUntil([this] { return store->OpenConfirmation() != nullptr; }));
    engine::DevelopmentStoreConfirm* sheet = store->OpenConfirmation();
    EXPECT_EQ(sheet->titleText->text, "100 Gems (Riffline)");
    EXPECT_EQ(sheet->priceText->text, "$0.99");
    sheet->buyButton->onClick.Invoke();
    // Validation is waited for first and the shown balance after it, because the label changes
    // only some frames later.
    ASSERT_TRUE(
        StepUntil([] { return engine::Log::Contains("Google play purchase validation successful!"); }));
    ASSERT_TRUE(StepUntil([] { return Gems() == "200"; })) << Gems();
    EXPECT_TRUE(store->ledger().pending().empty()) << "confirmed to the store once validated";
    EXPECT_TRUE(engine::Log::Contains("Processing transaction: GPA.DEV-"));
    // Frames for a second grant to show up, if there were one: 100 + 100 must stay 200.
    Step(60);
    EXPECT_EQ(ServiceGems(), 200);
    EXPECT_EQ(IAPManager::Instance()->loadingPopup.Get(), nullptr);
}

// Grants a receipt directly at the service, then hands the same receipt to the manager as a
// delivery. The manager must take the service's answer that it was used already as a reason to
// confirm, not as a refusal.
TEST_F(StoreSceneTest, AReceiptTheServiceGrantedAlreadyIsConfirmedWithoutGrantingAgain) {
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(StepUntil([] { return IAPManager::Instance() && IAPManager::Instance()->IsInitialized(); }));
    // A purchase the service fulfilled while the game was gone: the same receipt validated once already.
    auto signer = engine::ReceiptSigner::FromFile(session.embeddedBackend()->DevelopmentReceiptKeyFile());
    ASSERT_TRUE(signer) << signer.error().message;
    // The purchase is turned into text once, and that same string is signed, validated and put in
    // the receipt. Building it anew for each use could break the match with the signature.
    const std::string data = nlohmann::json{{"orderId", "GPA.TEST-1"}, {"packageName", "org.riffline.game"},
                                            {"productId", "gems_100"}, {"purchaseTime", 1},
                                            {"purchaseState", 0},      {"purchaseToken", "t"}}
                                 .dump();
    const std::string signature = (*signer)->Sign(data);
    bool granted = false;
    // The price goes in hundredths, 99 for $0.99. The error callback does nothing, so a failed
    // validation shows up as the wait below running out.
    PlayFabClientAPI::ValidateGooglePlayPurchase(
        "USD", 99, data, signature, [&](const PlayFabResult&) { granted = true; },
        [](const PlayFabError&) {});
    ASSERT_TRUE(StepUntil([&] { return granted; }));
    // A copy of the store's product, given the transaction id and receipt that a real delivery
    // would carry.
    engine::Product purchase = *store->FindProduct("gems_100");
    purchase.transactionID = "GPA.TEST-1";
    purchase.receipt =
        nlohmann::json{{"Store", "GooglePlay"},
                       {"TransactionID", "GPA.TEST-1"},
                       {"Payload", nlohmann::json{{"json", data}, {"signature", signature}}.dump()}}
            .dump();
    // Pending tells the store to keep the purchase, since the service's answer comes only in later
    // frames.
    EXPECT_EQ(IAPManager::Instance()->ProcessPurchase(purchase), engine::PurchaseProcessingResult::Pending);
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("was fulfilled before"); }));
    ASSERT_TRUE(StepUntil([] { return Gems() == "200"; })) << "the wallet is read again";
    Step(30);
    EXPECT_EQ(ServiceGems(), 200) << "granted once";
}

// Unlike gems, this product stays owned: the ledger remembers it after the purchase is confirmed,
// which both blocks a second sale and lets a restore deliver it again.
TEST_F(StoreSceneTest, TheAdRemovalUpgradeIsBoughtOnceAndRestored) {
    ASSERT_TRUE(OpenMenu());
    OpenShop();
    ASSERT_TRUE(StepUntil([] { return ProductCard("upgrade.removead") != nullptr; }));
    ProductCard("upgrade.removead")->purchaseButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([this] { return store->OpenConfirmation() != nullptr; }));
    store->OpenConfirmation()->buyButton->onClick.Invoke();
    ASSERT_TRUE(
        StepUntil([] { return engine::Log::Contains("Google play purchase validation successful!"); }));
    // The upgrade is saved locally under its product id, while the ledger below is the store's own
    // record of it.
    EXPECT_TRUE(SaveData::Store().LoadBool("upgrade.removead", false));
    EXPECT_TRUE(store->ledger().Owns("upgrade.removead"));

    // Owned: the store does not sell it again, and the waiting popup goes.
    ProductCard("upgrade.removead")->purchaseButton->onClick.Invoke();
    ASSERT_TRUE(
        StepUntil([] { return engine::Log::Contains("PurchaseFailureReason: DuplicateTransaction"); }));
    EXPECT_EQ(IAPManager::Instance()->loadingPopup.Get(), nullptr);
    EXPECT_EQ(store->OpenConfirmation(), nullptr);

    // Restored: delivered again, found fulfilled, confirmed; the popup closes when the restore reports.
    engine::Log::ClearCaptured();
    // With the log cleared just before, the lines waited for below can only come from this
    // restore.
    IAPManager::Instance()->RestorePurchases();
    EXPECT_TRUE(IAPManager::Instance()->loadingPopup) << "a popup while the store restores";
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("RestorePurchases continuing: True"); }));
    // Waited for apart from the restore's report, because the validation of the delivered purchase
    // answers on its own time.
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("was fulfilled before"); }));
    EXPECT_EQ(IAPManager::Instance()->loadingPopup.Get(), nullptr);
    EXPECT_TRUE(store->ledger().pending().empty());
}

// With nothing owned, no delivery ever comes that could close the popup, so the restore's own
// report has to do it.
TEST_F(StoreSceneTest, ARestoreWithNothingToRestoreClosesItsPopup) {
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(StepUntil([] { return IAPManager::Instance() && IAPManager::Instance()->IsInitialized(); }));
    IAPManager::Instance()->RestorePurchases();
    EXPECT_TRUE(IAPManager::Instance()->loadingPopup);
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("RestorePurchases continuing: True"); }));
    EXPECT_EQ(IAPManager::Instance()->loadingPopup.Get(), nullptr);
    // Checked after the report has come, so a delivery made by the restore would already be in the
    // log.
    EXPECT_FALSE(engine::Log::Contains("Processing transaction"));
}

// Covers three starts on one ledger: the refusal itself, a start that still finds the refused
// purchase pending, and one that finds nothing.
TEST_F(StoreSceneTest, AReceiptSignedWithAnotherKeyIsRefusedOnceKeptAsideAndNotDeliveredAgain) {
    // The store creates a key of its own at this path. Its receipts are therefore well formed and
    // properly signed, but with a key the service does not use.
    engine::DevelopmentStore::Options foreign = StoreOptions(data.path() / "another-key.pem");
    foreign.createSigningKey = true;
    // The store is swapped before the menu opens, so that the manager starts up with this one.
    UseStore(foreign);
    ASSERT_TRUE(OpenMenu());
    OpenShop();
    ASSERT_TRUE(StepUntil([] { return ProductCard("gems_550") != nullptr; }));
    ProductCard("gems_550")->purchaseButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([this] { return store->OpenConfirmation() != nullptr; }));
    store->OpenConfirmation()->buyButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("as invalid (1021 "); }));
    EXPECT_TRUE(engine::Log::Contains("signature is not valid"));
    EXPECT_FALSE(engine::Log::Contains("Google play purchase validation successful!"));
    EXPECT_EQ(IAPManager::Instance()->loadingPopup.Get(), nullptr);
    EXPECT_EQ(ServiceGems(), 100);

    // Taken off the store's pending purchases into the record of refused receipts, owner-only.
    EXPECT_TRUE(store->ledger().pending().empty());
    // Read through a new object from the file, so the check covers what a later start would find.
    RefusedReceipts refused(RefusedReceipts::DefaultFile());
    refused.Load();
    ASSERT_EQ(refused.entries().size(), 1u);
    const RefusedReceipts::Entry& kept = refused.entries()[0];
    EXPECT_EQ(kept.productId, "gems_550");
    EXPECT_EQ(kept.errorCode, IAPManager::INVALID_RECEIPT);
    // The mask leaves just the read, write and execute bits of owner, group and others, and the
    // comparison is exact: owner read and write set, all the rest clear.
    EXPECT_EQ(
        std::filesystem::status(RefusedReceipts::DefaultFile()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto receipt = GooglePurchase::Parse(kept.receipt);
    ASSERT_TRUE(receipt) << "the receipt is kept whole";
    EXPECT_EQ(receipt->TransactionID, kept.transactionId);
    // The signature and the purchase token must not appear in any log entry, neither when the
    // purchase is delivered nor when it is refused.
    for (const auto& entry : engine::Log::Captured()) {
        EXPECT_EQ(entry.message.find(receipt->payloadData.signature), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(receipt->payloadData.jsonData.purchaseToken), std::string::npos)
            << entry.message;
    }
    EXPECT_EQ(LogCount("as invalid"), 1);

    // The player is told once, with the error's code.
    ASSERT_NE(Message(), nullptr);
    EXPECT_EQ(Message()->contentText->text, Localization::GetText(WordIDs::ERROR) + " (1021)");
    // Closed now, so that the check for no message after the later starts can only be met by a new
    // one.
    CloseMessage();

    // The next start delivers nothing; a start that finds it with the store still (the game stopped
    // after keeping it aside, before the store heard) lets the store forget it without asking again.
    DevelopmentStoreLedgerOf(foreign).AddPending({"gems_550", kept.transactionId, kept.receipt});
    // The store is set up after the entry has been put in the ledger, with the same options and so
    // the same file and key.
    UseStore(foreign);
    engine::Log::ClearCaptured();
    ASSERT_TRUE(OpenMenu());
    // The recorded transaction id is enough to confirm the purchase: the service is not asked and
    // the player is not told again.
    ASSERT_TRUE(
        StepUntil([] { return engine::Log::Contains("was refused before; confirmed to the store"); }));
    EXPECT_TRUE(store->ledger().pending().empty());
    UseStore(foreign);
    engine::Log::ClearCaptured();
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(StepUntil([] { return IAPManager::Instance() && IAPManager::Instance()->IsInitialized(); }));
    // A start with a clean ledger has no event to wait for, so a fixed number of frames gives a
    // wrong delivery its chance to appear.
    Step(60);
    EXPECT_FALSE(engine::Log::Contains("Processing transaction"));
    EXPECT_EQ(LogCount("as invalid"), 0);
    EXPECT_EQ(Message(), nullptr) << "told once";
    EXPECT_EQ(ServiceGems(), 100);
}

// No answer is not a refusal. The purchase has to stay pending, so that it can be delivered and
// validated another time.
TEST_F(StoreSceneTest, AReceiptTheServiceCouldNotAnswerForStaysWithTheStore) {
    ASSERT_TRUE(OpenMenu());
    OpenShop();
    ASSERT_TRUE(StepUntil([] { return ProductCard("gems_100") != nullptr; }));
    // Stopped only after the menu and its cards are there, so that the failure falls on the
    // validation and not on loading the shop.
    session.embeddedBackend()->Stop();
    ProductCard("gems_100")->purchaseButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([this] { return store->OpenConfirmation() != nullptr; }));
    store->OpenConfirmation()->buyButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([] { return engine::Log::Contains("Google play purchase validation failed: "); }));
    EXPECT_EQ(store->ledger().pending().size(), 1u) << "a paid purchase is never thrown away unvalidated";
    RefusedReceipts refused(RefusedReceipts::DefaultFile());
    refused.Load();
    // Recording it as refused would let a later start confirm the paid purchase without granting
    // it.
    EXPECT_TRUE(refused.entries().empty());
    // The player is shown no error for this, unlike for a refused receipt; the waiting popup still
    // has to close.
    EXPECT_EQ(Message(), nullptr);
    EXPECT_EQ(IAPManager::Instance()->loadingPopup.Get(), nullptr);
}

TEST_F(StoreSceneTest, TheFreeGemsLabelFollowsALanguageChangeInTheOpenMenu) {
    ASSERT_TRUE(OpenMenu());
    FreeGemsButtonPanel* button = FreeGems();
    ASSERT_NE(button, nullptr);
    // Waits for the count from the wallet, which could otherwise arrive later and overwrite the
    // counts set by hand below.
    ASSERT_TRUE(StepUntil([button] { return button->gemCountText->text == "3/3"; }));
    // The rows build on each other. The second changes only the tickets, the third only the
    // language, the fourth brings tickets back under Japanese, and the fifth changes only the
    // language again.
    struct Case {
        int tickets;
        SupportedLanguages language;
        const char* label;
    } cases[] = {{3, SupportedLanguages::German, "Gratis-Edelsteine"},
                 {0, SupportedLanguages::German, "Morgen wieder"},
                 {0, SupportedLanguages::Japanese, "また明日"},
                 {2, SupportedLanguages::Japanese, nullptr},  // the label of the language now shown
                 {2, SupportedLanguages::English, "Free Gems"}};
    for (const Case& c : cases) {
        // The count is set before the language, so the change of language has to redraw the label
        // that fits the current count and not simply the normal one.
        button->UpdateFreeGemTicketCount(c.tickets);
        Localization::SetCurrentLanguage(c.language);
        Step(1);
        const std::string expected = c.label ? c.label : Localization::GetText(WordIDs::FREE_GEMS);
        EXPECT_EQ(button->buttonText->text, expected) << c.tickets;
        const engine::Text& label = *button->buttonText;
        // Measured with the label's own font and size, since a longer translation may be drawn
        // smaller to fit. The 0.5 allows for rounding.
        EXPECT_LE(engine::TextMetrics::Width(label.text, label.font, label.fontSize),
                  button->labelWidth + 0.5f)
            << label.text << " is drawn inside the button";
    }
}

// Uses up the three tickets one after another: one by the plain claim and two by watched videos,
// with a video closed early before them that must use none.
TEST_F(StoreSceneTest, DailyGemsComeAfterAVideoWatchedToTheEndOncePerTicket) {
    ASSERT_TRUE(OpenMenu());
    FreeGemsButtonPanel* button = FreeGems();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(StepUntil([button] { return button->gemCountText->text == "3/3"; }));
    EXPECT_EQ(button->buttonText->text, "Free Gems");

    // Closed early: no reward, no claim.
    button->RequestFreeGem();
    ASSERT_NE(videos->Playing(), nullptr);
    // Half the length has passed when the video is closed, so it is clearly still running.
    StepSeconds(VIDEO_SECONDS / 2);
    videos->Playing()->closeButton->onClick.Invoke();
    // Another full length passes, so a reward still timed to the video's end would have come by
    // now.
    StepSeconds(VIDEO_SECONDS);
    EXPECT_EQ(ServiceGems(), 100);
    EXPECT_EQ(button->gemCountText->text, "3/3");
    EXPECT_FALSE(engine::Log::Contains("GetDailyGems"));

    // The plain claim says how many gems arrived.
    DailyRewardManager::Instance()->RequestFreeGem();
    // This claim goes straight to the manager without a video. It brings the balance to 105 and
    // the count to two.
    ASSERT_TRUE(StepUntil([] { return Message() != nullptr; }));
    EXPECT_EQ(Message()->contentText->text, "5 gems awarded!");
    ASSERT_TRUE(StepUntil([button] { return button->gemCountText->text == "2/3"; }));
    CloseMessage();

    // Watched to the end: one ticket buys the gems; the count follows the wallet down to none.
    for (const char* left : {"1/3", ""}) {
        // Read anew in each round, 105 and then 110, so each video is checked for its own five
        // gems.
        const int64_t before = *ServiceGems();
        button->RequestFreeGem();
        ASSERT_NE(videos->Playing(), nullptr);
        // Slightly longer than the video, so that its last frame is certainly passed.
        StepSeconds(VIDEO_SECONDS + 0.1);
        ASSERT_TRUE(StepUntil([] { return Message() != nullptr; }));
        EXPECT_EQ(Message()->contentText->text, Localization::GetText(WordIDs::TOOLTIP_GEM_REWARDED));
        ASSERT_TRUE(StepUntil([button, left] { return button->gemCountText->text == left; }));
        EXPECT_EQ(ServiceGems(), before + 5);
        // Left open, this popup would satisfy the next wait for a message before the next claim
        // had been answered.
        CloseMessage();
    }
    EXPECT_EQ(button->buttonText->text, Localization::GetText(WordIDs::BUTTON_COME_BACK_TOMORROW));
    // 100 at the start plus three claims of 5.
    EXPECT_EQ(Gems(), "115");

    // No ticket left: the button refuses without a video, and the service refuses a claim with its text.
    button->RequestFreeGem();
    EXPECT_EQ(videos->Playing(), nullptr);
    ASSERT_NE(Message(), nullptr);
    EXPECT_EQ(Message()->contentText->text, Localization::GetText(WordIDs::TOOLTIP_COME_BACK_TOMORROW));
    CloseMessage();
    // Goes past the button's own ticket check to the service, which must refuse by itself; its
    // error code 1059 is part of the message.
    button->RequestFreeGemFromPlayFab();
    ASSERT_TRUE(StepUntil([] { return Message() != nullptr; }));
    EXPECT_EQ(Message()->contentText->text, Localization::GetText(WordIDs::ERROR) + " (1059): " +
                                                Localization::GetText(WordIDs::TOOLTIP_GEM_ERROR));
    EXPECT_EQ(ServiceGems(), 115);
}

TEST_F(StoreSceneTest, WithoutAVideoToShowThePlayerIsToldAndNothingIsClaimed) {
    // Set before the menu opens, so there is never a video ready for the button.
    videos->SetAvailable(false);
    ASSERT_TRUE(OpenMenu());
    FreeGemsButtonPanel* button = FreeGems();
    ASSERT_TRUE(StepUntil([button] { return button->gemCountText->text == "3/3"; }));
    button->RequestFreeGem();
    ASSERT_TRUE(StepUntil([] { return Message() != nullptr; }));
    // The text has no code in brackets, unlike a refusal by the service, because no claim was sent
    // that could return one.
    EXPECT_EQ(Message()->contentText->text, Localization::GetText(WordIDs::ERROR) + ": " +
                                                Localization::GetText(WordIDs::TOOLTIP_GEM_ERROR));
    EXPECT_EQ(ServiceGems(), 100);
}

}  // namespace
