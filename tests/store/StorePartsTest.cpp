// The store's rules that need no service: the discount shown on bundles, the product names and the price
// reported in hundredths, reading a receipt, the record of refused receipts, and the free-gems button's
// count and refusal.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "store/BundleDiscount.h"
#include "store/FreeGemsButtonPanel.h"
#include "store/GooglePurchase.h"
#include "store/IAPManager.h"
#include "store/RefusedReceipts.h"
#include "store/ShopInfo.h"
#include "store/VirtualItemCard.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"
#include "ui/SimplePopupPanel.h"
#include "ui/UiSceneFixture.h"

namespace {

// The discount is the part of the list price saved, in whole percent. From 80 to 70 saves 10/80 =
// 12.5 and shows 12, while 8 to 5 saves 3/8 = 37.5 and shows 38, so rounding halves always up or
// always down would fail one of the rows. A list price of zero or less gives empty text, but equal
// prices still give "0% off".
TEST(BundleDiscountTest, RoundedHalfToEvenAndNothingWithoutAListPrice) {
    struct Case {
        int list, sale;
        const char* shown;
    } cases[] =
        {
            {200, 150, "25% off"},
            {80, 70, "12% off"},  // 12.5 goes to the even 12
            {8, 7, "12% off"},
            {40, 35, "12% off"},
            {56, 49, "12% off"},
            {8, 5, "38% off"},  // 37.5 goes to the even 38
            {150, 100, "33% off"},
            {180, 130, "28% off"},
            {120, 80, "33% off"},
            {100, 100, "0% off"},
            {0, 0, ""},
            {0, 50, ""},
            {-10, 5, ""},
        };
    for (const Case& c : cases)
        EXPECT_EQ(BundleDiscount::Text(c.list, c.sale), c.shown) << c.list << "/" << c.sale;
}

// The cut falls at the last opening bracket, so a bracket that belongs to the name survives: "Gems
// (big) (Riffline)" keeps "Gems (big) ". The space before the bracket stays, a name without
// brackets is unchanged, and one that starts with its only bracket becomes empty.
TEST(ShopInfoTest, TheStoreNameUpToItsLastBracket) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"500 Gems (Game)", "500 Gems "},
        {"100 Gems (My Game)", "100 Gems "},
        {"Gems (big) (Riffline)", "Gems (big) "},
        {"Remove Ads", "Remove Ads"},
        {"(Riffline)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ((ShopInfo{"id", c.name, "", "", ""}.FixedProductDisplayName()), c.shown);
}

TEST(IAPManagerTest, ThePriceInHundredthsIsRoundedNotTruncated) {
    EXPECT_EQ(IAPManager::PriceInHundredths(0.99), 99);  // 0.99 × 100 is 98.999… in binary
    EXPECT_EQ(IAPManager::PriceInHundredths(4.99), 499);
    EXPECT_EQ(IAPManager::PriceInHundredths(9.99), 999);
    // 1.15 × 100 also lands just under 115 in binary, so truncating would report 114.
    EXPECT_EQ(IAPManager::PriceInHundredths(1.15), 115);
    EXPECT_EQ(IAPManager::PriceInHundredths(160), 16000);
    EXPECT_EQ(IAPManager::PriceInHundredths(0), 0);
}

// A receipt is JSON whose Payload is a string of JSON, whose json member is again a string of
// JSON. Each dump() here adds one level of quoting that Parse has to take off again.
TEST(GooglePurchaseTest, ReadsTheThreeLevelsOfAReceipt) {
    const std::string data =
        R"({"orderId":"GPA.1","packageName":"p","productId":"gems_100","purchaseTime":17,)"
        R"("purchaseState":0,"purchaseToken":"t"})";
    const nlohmann::json payload = {{"json", data}, {"signature", "c2ln"}};
    const nlohmann::json receipt = {
        {"Store", "GooglePlay"}, {"TransactionID", "GPA.1"}, {"Payload", payload.dump()}};
    auto parsed = GooglePurchase::Parse(receipt.dump());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->TransactionID, "GPA.1");
    // The signature covers these exact characters, so writing the parsed purchase out again, with
    // other spacing or key order, could give text that no longer matches it.
    EXPECT_EQ(parsed->payloadData.json, data) << "the signed text is kept exactly";
    EXPECT_EQ(parsed->payloadData.signature, "c2ln");
    EXPECT_EQ(parsed->payloadData.jsonData.productId, "gems_100");
    EXPECT_EQ(parsed->payloadData.jsonData.purchaseTime, 17);
    // The bad inputs fail at different depths: no JSON at all, no Payload, a Payload object
    // without its members, and a Payload that is an array. Each must come back empty rather than
    // throw.
    for (const std::string& bad :
         {std::string("not json"), std::string(R"({"Store":"GooglePlay"})"),
          nlohmann::json{{"Payload", "{}"}}.dump(), nlohmann::json{{"Payload", "[1]"}}.dump()})
        EXPECT_FALSE(GooglePurchase::Parse(bad)) << bad;
}

TEST(RefusedReceiptsTest, KeptAcrossLoadsOnceEachAndAnUnreadableRecordIsSetAsideNotOverwritten) {
    testsupport::TempFolder folder;
    // The test does not make the "store" folder, so the record has to create it before the first
    // Add can succeed.
    const std::filesystem::path file = folder.path() / "store" / "refused-receipts.json";
    {
        RefusedReceipts refused(file);
        refused.Load();
        ASSERT_TRUE(refused.Add({"GPA.1", "gems_100", R"({"Store":"GooglePlay"})", 1021, "bad", 7}));
        // Adding a known transaction id reports success but changes nothing: the checks below
        // still find the first receipt and the time 7, not "again" and 8.
        ASSERT_TRUE(refused.Add({"GPA.1", "gems_100", "again", 1021, "bad", 8}));  // kept once
    }
    // A second object on the same path has nothing in memory, so what it finds must have come from
    // the file.
    RefusedReceipts again(file);
    again.Load();
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_TRUE(again.Contains("GPA.1"));
    EXPECT_EQ(again.entries()[0].receipt, R"({"Store":"GooglePlay"})");
    EXPECT_EQ(again.entries()[0].refusedAt, 7);

    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before Load reads it.
    std::ofstream(file, std::ios::trunc) << "{ not json";
    RefusedReceipts broken(file);
    broken.Load();
    EXPECT_TRUE(broken.entries().empty());
    // The failed load leaves an empty record that still accepts entries. This Add must not cost
    // the old content, which is looked for under the added ".unreadable" suffix.
    ASSERT_TRUE(broken.Add({"GPA.2", "gems_550", "r", 1021, "bad", 9}));
    std::ifstream aside(file.string() + ".unreadable");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "{ not json") << "what could not be read is still there for someone to look at";
    // The new record under the original name must be readable again and hold just the entry added
    // after the failure.
    RefusedReceipts after(file);
    after.Load();
    ASSERT_EQ(after.entries().size(), 1u);
    EXPECT_EQ(after.entries()[0].transactionId, "GPA.2");
}

// The rows run on one panel, so each starts from the label the row before left behind.
TEST(FreeGemsButtonPanelTest, ShowsTheTicketsLeftAndRefusesWithoutOne) {
    FreeGemsButtonPanel* panel = nullptr;
    testsupport::UiScene ui([&panel] {
        engine::GameObject* obj = engine::GameObject::Create("FreeGems");
        panel = obj->AddComponent<FreeGemsButtonPanel>();
        panel->buttonText = engine::GameObject::Create("Label", obj)->AddComponent<engine::Text>();
        panel->gemCountText = engine::GameObject::Create("Count", obj)->AddComponent<engine::Text>();
        panel->buttonLabel = "Free Gems";
        // The panel gets a ticket asset of its own, so the counts set here are not shared with
        // another holder.
        panel->freeGemTicket = Quillon::SO::IntReference(std::make_shared<Quillon::SO::IntAsset>());
        panel->buttonText->text = panel->buttonLabel;
    });
    const std::string tomorrow = Localization::GetText(WordIDs::BUTTON_COME_BACK_TOMORROW);
    struct Case {
        int count;
        const char* countText;
        std::string label;
    } cases[] = {{3, "3/3", "Free Gems"},
                 {1, "1/3", "Free Gems"},
                 {0, "", tomorrow},
                 {-2, "", tomorrow},
                 {2, "2/3", "Free Gems"}};  // recharged tickets bring the label back
    for (const Case& c : cases) {
        panel->UpdateFreeGemTicketCount(c.count);
        EXPECT_EQ(panel->gemCountText->text, c.countText) << c.count;
        EXPECT_EQ(panel->buttonText->text, c.label) << c.count;
        // The count is stored as given, even -2; only the display treats it like zero.
        EXPECT_EQ(panel->freeGemTicket.value(), c.count);
    }
    // The last row left two tickets, so the count goes back to zero before the refusal is tried.
    panel->UpdateFreeGemTicketCount(0);
    panel->RequestFreeGem();
    auto* popup = dynamic_cast<SimplePopupPanel*>(ui.spawner().Topmost());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->contentText->text, Localization::GetText(WordIDs::TOOLTIP_COME_BACK_TOMORROW));
}

TEST(VirtualItemCardTest, ACardCannotBePressedBeforeItsWorldHasLoaded) {
    VirtualItemCard* card = nullptr;
    testsupport::UiScene ui([&card] {
        engine::GameObject* obj = engine::GameObject::Create("Card");
        card = obj->AddComponent<VirtualItemCard>();
        card->button = obj->AddComponent<engine::Button>();
        card->titleText = engine::GameObject::Create("Title", obj)->AddComponent<engine::Text>();
        card->discountPercentageText =
            engine::GameObject::Create("Discount", obj)->AddComponent<engine::Text>();
    });
    card->Initialize("unlock_world_djent", 0, 120);  // no catalog here: its world never arrives
    ui.Step(5);
    EXPECT_FALSE(card->button->interactable);
    // The click is raised directly although the button is not interactable, so the card's own
    // handler has to refuse as well.
    card->button->onClick.Invoke();
    EXPECT_EQ(ui.spawner().OpenCount(), 0) << "no popup without a world";
    // The title is there without the world, so it cannot depend on the world's data.
    EXPECT_EQ(card->titleText->text, "Djent Pack");
    EXPECT_FALSE(card->discountPercentageText->gameObject().activeSelf()) << "no discount from a price of 0";
}

}  // namespace
