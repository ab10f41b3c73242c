// ValidateGooglePlayPurchase with the development key pair: RSA-SHA1 signatures checked, the product
// looked up in iap_store, each order fulfilled exactly once, the catalog's price added to the player's
// value to date.
#include "ServerTestSupport.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/api/ServiceContext.h"
#include "server/core/Rsa.h"

namespace riffline::server::test {
namespace {

class ReceiptTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override { o.developmentReceiptKey = true; }
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        std::ifstream in(options.dataDir + "/google-play-dev.pem");
        std::stringstream pem;
        pem << in.rdbuf();
        devKey = RsaKey::FromPrivatePem(pem.str());
        ASSERT_TRUE(devKey);
    }
    static std::string Receipt(const std::string& orderId, const std::string& productId) {
        return json{{"orderId", orderId}, {"packageName", "com.example.riffline"}, {"productId", productId},
                    {"purchaseTime", 1767225600000}, {"purchaseState", 0}, {"purchaseToken", "token-" + orderId}}
            .dump();
    }
    json Body(const std::string& receipt, const RsaKey& signer) {
        return {{"ReceiptJson", receipt}, {"Signature", Base64Encode(signer.Sign(receipt, DigestKind::SHA1))},
                {"CurrencyCode", "USD"}, {"PurchasePrice", 99}};
    }
    std::int64_t ValueCents(const Player& p) {
        std::int64_t cents = 0;
        server.Context().db->Read([&](storage::Session& s) {
            cents = s.Query("SELECT total_value_usd_cents FROM players WHERE id = $1", {p.id})[0].Int(0);
        });
        return cents;
    }
    std::unique_ptr<RsaKey> devKey;
};

TEST_P(ReceiptTest, AValidReceiptGrantsItsProductOnce) {
    Player p = Login("buyer");
    json result = Ok("ValidateGooglePlayPurchase", Body(Receipt("GPA.0001", "gems_100"), *devKey), p.ticket);
    ASSERT_EQ(result["Fulfillments"].size(), 1u);
    EXPECT_EQ(result["Fulfillments"][0]["FulfilledItems"][0]["ItemId"], "gems_100");
    EXPECT_EQ(result["Fulfillments"][0]["RecordedTransactionTotal"], 99);
    EXPECT_EQ(Balance(p, "GM"), 200);
    Fails("ValidateGooglePlayPurchase", Body(Receipt("GPA.0001", "gems_100"), *devKey), p.ticket, "ReceiptAlreadyUsed");
    Player thief = Login("replayer");
    Fails("ValidateGooglePlayPurchase", Body(Receipt("GPA.0001", "gems_100"), *devKey), thief.ticket, "ReceiptAlreadyUsed");

    json removeAds = Ok("ValidateGooglePlayPurchase", Body(Receipt("GPA.0002", "upgrade.removead"), *devKey), p.ticket);
    EXPECT_EQ(removeAds["Fulfillments"][0]["FulfilledItems"][0]["ItemId"], "upgrade.removead");
    EXPECT_EQ(ItemIds(p), (std::vector<std::string>{"upgrade.removead"}));
    EXPECT_EQ(Balance(p, "GM"), 200);
    EXPECT_EQ(Balance(thief, "GM"), 100);
    EXPECT_EQ(ValueCents(p), 99 + 299);
}

TEST_P(ReceiptTest, BadReceiptsAreRefusedAndChangeNothing) {
    Player p = Login("forger");
    auto otherKey = RsaKey::Generate(2048);
    const std::string receipt = Receipt("GPA.0100", "gems_1200");
    json tampered = Body(receipt, *devKey);
    tampered["ReceiptJson"] = Receipt("GPA.0100", "gems_550");  // signature of another text
    json garbage = Body(receipt, *devKey);
    garbage["Signature"] = "not base64!";
    json pending = Body(json{{"orderId", "GPA.0101"}, {"packageName", "p"}, {"productId", "gems_100"}, {"purchaseState", 2},
                             {"purchaseToken", "t"}}.dump(),
                        *devKey);
    const struct {
        json body;
        const char* error;
    } cases[] = {
        {Body(receipt, *otherKey), "InvalidReceipt"},
        {tampered, "InvalidReceipt"},
        {garbage, "InvalidReceipt"},
        {pending, "InvalidReceipt"},
        {Body(Receipt("GPA.0102", "gems_999999"), *devKey), "NoMatchingCatalogItemForReceipt"},
        {Body(Receipt("GPA.0103", "unlock_crown_of_the_storm"), *devKey), "NoMatchingCatalogItemForReceipt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        Fails("ValidateGooglePlayPurchase", c.body, p.ticket, c.error);
    }
    EXPECT_EQ(Balance(p, "GM"), 100);
    EXPECT_TRUE(ItemIds(p).empty());
    EXPECT_EQ(ValueCents(p), 0);
    // The order refused for its signature can still be fulfilled with the genuine one.
    Ok("ValidateGooglePlayPurchase", Body(receipt, *devKey), p.ticket);
    EXPECT_EQ(Balance(p, "GM"), 1300);
}

TEST_P(ReceiptTest, OneOrderSentManyTimesAtOnceIsFulfilledOnce) {
    Player p = Login("eager");
    const json body = Body(Receipt("GPA.0200", "gems_550"), *devKey);
    std::atomic<int> fulfilled{0}, replayed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 10; ++i) {
        threads.emplace_back([&] {
            Reply r = Call("ValidateGooglePlayPurchase", body, p.ticket);
            if (r.httpStatus == 200) ++fulfilled;
            else if (r.body.value("error", "") == "ReceiptAlreadyUsed") ++replayed;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(fulfilled.load(), 1);
    EXPECT_EQ(replayed.load(), 9);
    EXPECT_EQ(Balance(p, "GM"), 650);
}

RIFFLINE_ENGINES(ReceiptTest);

class NoReceiptKeyTest : public ServerTest {};

TEST_P(NoReceiptKeyTest, ReceiptsAreNotAcceptedWithoutAKey) {
    Player p = Login("nokey");
    Fails("ValidateGooglePlayPurchase", {{"ReceiptJson", "{}"}, {"Signature", "AAAA"}}, p.ticket, "ServiceUnavailable");
}

RIFFLINE_ENGINES(NoReceiptKeyTest);

}  // namespace
}  // namespace riffline::server::test
