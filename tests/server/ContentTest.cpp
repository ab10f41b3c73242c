// Content storage: signed, expiring download addresses served with ranges and a content hash.
#include <filesystem>
#include <fstream>

#include "ServerTestSupport.h"
#include "server/api/ServiceContext.h"
#include "server/core/Clock.h"
#include "server/core/Crypto.h"

namespace riffline::server::test {
namespace {

class ContentTest : public ServerTest {
protected:
    std::string Upload(const std::string& key, const std::string& bytes) {
        const std::string path = dir->Path() + "/upload.bin";
        std::ofstream(path, std::ios::binary) << bytes;
        server.Context().content->Upload(*server.Context().db, key, path, "application/octet-stream");
        return path;
    }
    // Path and query of a download address handed out by the service.
    std::string PathOf(const std::string& url) {
        const std::string prefix = "http://127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        return url.substr(prefix.size());
    }
};

TEST_P(ContentTest, SignedAddressServesTheFileWithRangesAndHash) {
    const std::string bytes = "0123456789abcdefghij";
    Upload("packs/world_1.pack", bytes);
    Player player = Login("content");
    const std::string url =
        Ok("GetContentDownloadUrl", {{"Key", "packs/world_1.pack"}, {"ThruCDN", true}}, player.ticket)["URL"];
    auto client = Client();
    auto whole = client->Get(PathOf(url).c_str());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, bytes);
    EXPECT_EQ(whole->get_header_value("X-Content-SHA256"), Sha256Hex(bytes));

    auto part = client->Get(PathOf(url).c_str(), {{"Range", "bytes=2-5"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, "2345");
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 2-5/20");

    auto head = client->Head(PathOf(url).c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "20");
}

struct RangeCase {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;  // empty: none
};

TEST_P(ContentTest, RangesServeOnePartAndRefuseRangesPastTheEnd) {
    Upload("packs/ranges.pack", "0123456789abcdefghij");
    Player player = Login("content-ranges");
    const std::string path =
        PathOf(Ok("GetContentDownloadUrl", {{"Key", "packs/ranges.pack"}}, player.ticket)["URL"]);
    const RangeCase cases[] = {
        {"bytes=16-", 206, "ghij", "bytes 16-19/20"},
        {"bytes=-3", 206, "hij", "bytes 17-19/20"},
        {"bytes=15-100", 206, "fghij", "bytes 15-19/20"},
        {"bytes=20-", 416, nullptr, "bytes */20"},
        {"bytes=25-30", 416, nullptr, "bytes */20"},
        // Several ranges (here the whole file twice) are answered with the file once.
        {"bytes=0-,0-", 200, "0123456789abcdefghij", ""},
        {"bytes=5-2", 200, "0123456789abcdefghij", ""},
    };
    auto client = Client();
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.range);
        auto reply = client->Get(path.c_str(), {{"Range", c.range}});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.body) {
            EXPECT_EQ(reply->body, c.body);
        }
        EXPECT_EQ(reply->get_header_value("Content-Range"), c.contentRange);
    }
}

TEST_P(ContentTest, DownloadAddressesNameTheServerNotTheClientsHostHeader) {
    Upload("catalog.json", "{}");
    Player player = Login("content-host");
    Reply reply = Call("GetContentDownloadUrl", {{"Key", "catalog.json"}}, player.ticket,
                       {{"Host", "attacker.example"}});
    ASSERT_EQ(reply.httpStatus, 200);
    const std::string url = reply.body["data"]["URL"];
    EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(port) + "/Content/catalog.json?", 0), 0u) << url;
}

TEST_P(ContentTest, ForgedExpiredOrMisappliedSignaturesAreRefused) {
    Upload("catalog.json", "{}");
    Upload("other.json", "[]");
    Player player = Login("content-forged");
    const std::string path =
        PathOf(Ok("GetContentDownloadUrl", {{"Key", "catalog.json"}}, player.ticket)["URL"]);
    const std::string query = path.substr(path.find('?'));
    const std::int64_t past = NowMs() / 1000 - 10;
    const std::string refused[] = {
        "/Content/catalog.json",
        "/Content/catalog.json?expires=9999999999&signature=" + std::string(64, 'a'),
        "/Content/other.json" + query,  // another key with this signature
        "/Content/catalog.json?expires=" + std::to_string(past) +
            "&signature=" + server.Context().urlSigner->Sign("catalog.json", past),
        "/Content/catalog.json?expires=abc&signature=x",
    };
    auto client = Client();
    for (const std::string& target : refused) {
        SCOPED_TRACE(target);
        auto result = client->Get(target.c_str());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
    }
    EXPECT_EQ(client->Get(path.c_str())->status, 200);
}

TEST_P(ContentTest, UnknownKeysAreContentNotFound) {
    Player player = Login("content-missing");
    for (const char* key : {"missing.pack", "../../etc/passwd", "' OR '1'='1"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(
            Fails("GetContentDownloadUrl", {{"Key", key}}, player.ticket, "ContentNotFound")["errorCode"],
            1134);
    }
    Fails("GetContentDownloadUrl", {{"Key", "x"}, {"HttpMethod", "DELETE"}}, player.ticket, "InvalidParams");
}

RIFFLINE_ENGINES(ContentTest);

}  // namespace
}  // namespace riffline::server::test
