// Stores, purchases, inventories, balances with recharge and operators' grants, on both engines: every
// price is the server's, a balance never goes negative, and simultaneous purchases never spend the same
// gems twice.
#include "ServerTestSupport.h"

#include <atomic>
#include <thread>

#include "server/admin/AdminService.h"
#include "server/api/ServiceContext.h"
#include "server/economy/Wallet.h"

namespace riffline::server::test {
namespace {

class EconomyTest : public ServerTest {
protected:
    void Grant(const Player& player, std::int64_t gems) { admin::GrantCurrency(*server.Context().db, player.id, "GM", gems); }
    json Buy(const Player& player, const std::string& item, std::int64_t price, const std::string& store = "track_store") {
        return Ok("PurchaseItem", {{"ItemId", item}, {"Price", price}, {"VirtualCurrency", "GM"}, {"StoreId", store}}, player.ticket);
    }
};

TEST_P(EconomyTest, StoresAnswerTheirItemsPricesAndMetadata) {
    Player p = Login("store-reader");
    json tracks = Ok("GetStoreItems", {{"StoreId", "track_store"}}, p.ticket);
    EXPECT_EQ(tracks["StoreId"], "track_store");
    ASSERT_EQ(tracks["Store"].size(), 18u);  // three paid tracks in each of six worlds
    for (const json& item : tracks["Store"]) {
        EXPECT_EQ(item["ItemId"].get<std::string>().rfind("unlock_", 0), 0u) << item.dump();
        EXPECT_TRUE(item["VirtualCurrencyPrices"]["GM"].is_number_integer()) << item.dump();
        EXPECT_GE(item["CustomData"]["listPrice"].get<int>(), item["VirtualCurrencyPrices"]["GM"].get<int>()) << item.dump();
    }
    EXPECT_EQ(tracks["Store"][0]["ItemId"], "unlock_crown_of_the_storm");
    EXPECT_EQ(tracks["Store"][0]["VirtualCurrencyPrices"]["GM"], 40);
    EXPECT_EQ(tracks["Store"][0]["CustomData"]["listPrice"], 50);

    json bundles = Ok("GetStoreItems", {{"StoreId", "bundle_store"}}, p.ticket);
    ASSERT_EQ(bundles["Store"].size(), 6u);
    const json allowed = bundles["MarketingData"]["Metadata"]["allowedBundles"];
    ASSERT_EQ(allowed.size(), 6u);
    EXPECT_EQ(allowed[0], "unlock_world_power_metal");
    EXPECT_EQ(bundles["Store"][0]["VirtualCurrencyPrices"]["GM"], 100);
    EXPECT_EQ(bundles["Store"][0]["CustomData"]["listPrice"], 150);

    json iap = Ok("GetStoreItems", {{"StoreId", "iap_store"}}, p.ticket);
    ASSERT_EQ(iap["Store"].size(), 4u);
    EXPECT_EQ(iap["Store"][0]["RealCurrencyPrices"]["RM"], 99);
    EXPECT_EQ(iap["Store"][3]["ItemId"], "upgrade.removead");

    Fails("GetStoreItems", {{"StoreId", "no_such_store"}}, p.ticket, "StoreNotFound");
}

TEST_P(EconomyTest, RefusedPurchasesChangeNothing) {
    Player p = Login("careful-buyer");
    const struct {
        json request;
        const char* error;
    } cases[] = {
        {{{"ItemId", "unlock_crown_of_the_storm"}, {"Price", 40}, {"VirtualCurrency", "GM"}, {"StoreId", "no_store"}}, "StoreNotFound"},
        {{{"ItemId", "unlock_nothing"}, {"Price", 40}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}}, "ItemNotFound"},
        {{{"ItemId", "unlock_world_djent"}, {"Price", 120}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}}, "ItemNotFound"},
        {{{"ItemId", "unlock_crown_of_the_storm"}, {"Price", 1}, {"VirtualCurrency", "FG"}, {"StoreId", "track_store"}}, "WrongVirtualCurrency"},
        {{{"ItemId", "gems_100"}, {"Price", 99}, {"VirtualCurrency", "RM"}, {"StoreId", "iap_store"}}, "WrongVirtualCurrency"},
        {{{"ItemId", "unlock_crown_of_the_storm"}, {"Price", 39}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}}, "WrongPrice"},
        {{{"ItemId", "unlock_crown_of_the_storm"}, {"Price", -1}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}}, "WrongPrice"},
        // The list price is not the price.
        {{{"ItemId", "unlock_world_power_metal"}, {"Price", 150}, {"VirtualCurrency", "GM"}, {"StoreId", "bundle_store"}}, "WrongPrice"},
        {{{"ItemId", "unlock_world_djent"}, {"Price", 120}, {"VirtualCurrency", "GM"}, {"StoreId", "bundle_store"}}, "InsufficientFunds"},
        {{{"ItemId", "daily_gems"}, {"Price", 2}, {"VirtualCurrency", "FG"}}, "WrongPrice"},
        {{{"Price", 40}, {"VirtualCurrency", "GM"}}, "InvalidParams"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.dump());
        Fails("PurchaseItem", c.request, p.ticket, c.error);
    }
    EXPECT_EQ(Balance(p, "GM"), 100);
    EXPECT_EQ(Balance(p, "FG"), 3);
    EXPECT_TRUE(ItemIds(p).empty());
}

TEST_P(EconomyTest, BuyingATrackSpendsItsPriceOnceAndOwnsIt) {
    Player p = Login("track-buyer");
    json bought = Buy(p, "unlock_crown_of_the_storm", 40);
    ASSERT_EQ(bought["Items"].size(), 1u);
    EXPECT_EQ(bought["Items"][0]["ItemId"], "unlock_crown_of_the_storm");
    EXPECT_EQ(bought["Items"][0]["UnitCurrency"], "GM");
    EXPECT_EQ(bought["Items"][0]["UnitPrice"], 40);
    EXPECT_FALSE(bought["Items"][0]["ItemInstanceId"].get<std::string>().empty());
    EXPECT_EQ(Balance(p, "GM"), 60);
    // A second tap on an owned track buys nothing.
    Fails("PurchaseItem", {{"ItemId", "unlock_crown_of_the_storm"}, {"Price", 40}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}},
          p.ticket, "InvalidRequest");
    Buy(p, "unlock_dragonfire_oath", 40);
    Fails("PurchaseItem", {{"ItemId", "unlock_glory_unbroken"}, {"Price", 40}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}},
          p.ticket, "InsufficientFunds");
    EXPECT_EQ(Balance(p, "GM"), 20);
    EXPECT_EQ(ItemIds(p), (std::vector<std::string>{"unlock_crown_of_the_storm", "unlock_dragonfire_oath"}));
}

TEST_P(EconomyTest, WorldBundlePutsEveryTrackOfItsWorldIntoTheInventory) {
    Player p = Login("bundle-buyer");
    Grant(p, 100);
    Buy(p, "unlock_hammer_of_dawn", 30);  // one heavy metal track already owned
    json bought = Buy(p, "unlock_world_heavy_metal", 80, "bundle_store");
    ASSERT_EQ(bought["Items"].size(), 3u) << bought.dump();  // the bundle and the two tracks not yet owned
    const json& bundle = bought["Items"][0];
    EXPECT_EQ(bundle["ItemId"], "unlock_world_heavy_metal");
    EXPECT_EQ(bundle["BundleContents"],
              (json{"unlock_hammer_of_dawn", "unlock_leather_and_lightning", "unlock_midnight_sentinel"}));
    for (int i = 1; i < 3; ++i) EXPECT_EQ(bought["Items"][i]["BundleParent"], bundle["ItemInstanceId"]);
    EXPECT_EQ(Balance(p, "GM"), 200 - 30 - 80);
    auto ids = ItemIds(p);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"unlock_hammer_of_dawn", "unlock_leather_and_lightning", "unlock_midnight_sentinel",
                                             "unlock_world_heavy_metal"}));
}

TEST_P(EconomyTest, DailyGemsSpendOneTicketEachUntilTheFourthClaimIsRefused) {
    Player p = Login("daily");
    const json claim = {{"ItemId", "daily_gems"}, {"Price", 1}, {"VirtualCurrency", "FG"}};
    for (int i = 0; i < 3; ++i) {
        json got = Ok("PurchaseItem", claim, p.ticket);
        ASSERT_EQ(got["Items"].size(), 1u);
        EXPECT_EQ(got["Items"][0]["ItemId"], "daily_gems");
    }
    Fails("PurchaseItem", claim, p.ticket, "InsufficientFunds");
    json inventory = Ok("GetUserInventory", json::object(), p.ticket);
    EXPECT_EQ(inventory["VirtualCurrency"]["FG"], 0);
    EXPECT_EQ(inventory["VirtualCurrency"]["GM"], 100 + 3 * 5);
    EXPECT_TRUE(inventory["Inventory"].empty());  // the reward is the gems; nothing is kept
    const json& recharge = inventory["VirtualCurrencyRechargeTimes"]["FG"];
    EXPECT_EQ(recharge["RechargeMax"], 3);
    EXPECT_GT(recharge["SecondsToRecharge"].get<int>(), 8 * 3600 - 120);
    EXPECT_LE(recharge["SecondsToRecharge"].get<int>(), 8 * 3600);
    EXPECT_TRUE(recharge["RechargeTime"].is_string());
}

TEST(RechargeTest, OneTicketComesBackPerPeriodUpToTheMaximum) {
    const economy::Currency fg{"FG", "tickets", 3, 3, 100};
    const struct {
        std::int64_t stored, fromMs, nowMs, balance;
        std::optional<std::int64_t> next;
    } cases[] = {
        {3, 0, 50'000, 3, std::nullopt},   // at the maximum nothing counts
        {0, 0, 99'999, 0, 100'000},        // not a whole period yet
        {0, 0, 100'000, 1, 200'000},       // one period: one ticket, the next period starts
        {1, 0, 250'000, 3, std::nullopt},  // two periods fill it up
        {0, 0, 10'000'000, 3, std::nullopt},
        {5, 0, 10'000'000, 5, std::nullopt},  // granted above the maximum: kept
        {2, 1'000, 500, 2, 101'000},         // a clock behind the start counts nothing
    };
    for (const auto& c : cases) {
        const auto state = economy::Recharge(fg, c.stored, c.fromMs, c.nowMs);
        EXPECT_EQ(state.balance, c.balance) << c.stored << " at " << c.nowMs;
        EXPECT_EQ(state.nextRechargeMs, c.next) << c.stored << " at " << c.nowMs;
    }
    const economy::Currency gems{"GM", "gems", 100, 0, 0};
    EXPECT_EQ(economy::Recharge(gems, 7, 0, 1'000'000'000).balance, 7);
}

TEST_P(EconomyTest, OperatorsGrantCurrencyAndItemsOverHttp) {
    Player p = Login("granted");
    httplib::Headers admin = {{"X-SecretKey", server.Context().adminSecret}};
    auto post = [&](const char* op, const json& body) {
        auto r = Client()->Post(op, admin, body.dump(), "application/json");
        return json::parse(r->body);
    };
    json added = post("/Admin/AddUserVirtualCurrency", {{"PlayFabId", p.id}, {"VirtualCurrency", "GM"}, {"Amount", 250}});
    EXPECT_EQ(added["data"]["Balance"], 350);
    json taken = post("/Admin/AddUserVirtualCurrency", {{"PlayFabId", p.id}, {"VirtualCurrency", "GM"}, {"Amount", -400}});
    EXPECT_EQ(taken["errorCode"], 1000) << taken.dump();  // never below zero
    json items = post("/Admin/GrantItemsToUsers", {{"ItemGrants", {{{"PlayFabId", p.id}, {"ItemId", "unlock_world_djent"}}}}});
    EXPECT_EQ(items["data"]["ItemGrantResults"][0]["Granted"].size(), 4u) << items.dump();
    EXPECT_EQ(Balance(p, "GM"), 350);
    EXPECT_EQ(ItemIds(p).size(), 4u);
    json wrong = post("/Admin/AddUserVirtualCurrency", {{"PlayFabId", p.id}, {"VirtualCurrency", "XX"}, {"Amount", 5}});
    EXPECT_EQ(wrong["errorCode"], 1000);
    auto refused = Client()->Post("/Admin/AddUserVirtualCurrency", json{{"PlayFabId", p.id}, {"VirtualCurrency", "GM"}, {"Amount", 5}}.dump(),
                                  "application/json");
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(Balance(p, "GM"), 350);
}

RIFFLINE_ENGINES(EconomyTest);

// Many tracks at 40 gems, so that one player can fire many different purchases at once.
class ConcurrentPurchaseTest : public EconomyTest {
protected:
    void Configure(ServerOptions& o) override { o.seedTitleDir = WriteTitleWithPaidTracks(dir->Path() + "/title", 60, 40); }
};

TEST_P(ConcurrentPurchaseTest, FiftySimultaneousPurchasesSpendExactlyWhatTheBalancePays) {
    Player p = Login("rush");
    Grant(p, 900);  // 1000 gems: 25 tracks at 40
    std::atomic<int> succeeded{0}, insufficient{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 50; ++i) {
        threads.emplace_back([&, i] {
            char item[32];
            std::snprintf(item, sizeof item, "unlock_t%04d", i);
            Reply r = Call("PurchaseItem", {{"ItemId", item}, {"Price", 40}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}}, p.ticket);
            if (r.httpStatus == 200) ++succeeded;
            else if (r.body.value("error", "") == "InsufficientFunds") ++insufficient;
            else ++other;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(succeeded.load(), 25);
    EXPECT_EQ(insufficient.load(), 25);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(Balance(p, "GM"), 0);
    EXPECT_EQ(ItemIds(p).size(), 25u);
}

TEST_P(ConcurrentPurchaseTest, TappingBuyManyTimesAtOnceBuysOnce) {
    Player p = Login("double-tap");
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 10; ++i) {
        threads.emplace_back([&] {
            Reply r = Call("PurchaseItem", {{"ItemId", "unlock_t0007"}, {"Price", 40}, {"VirtualCurrency", "GM"}, {"StoreId", "track_store"}}, p.ticket);
            if (r.httpStatus == 200) ++succeeded;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(Balance(p, "GM"), 60);
    EXPECT_EQ(ItemIds(p), (std::vector<std::string>{"unlock_t0007"}));
}

RIFFLINE_ENGINES(ConcurrentPurchaseTest);

}  // namespace
}  // namespace riffline::server::test
