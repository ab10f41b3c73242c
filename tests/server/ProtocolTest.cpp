// The wire protocol: envelopes, status codes, refusals of bad requests, X-ReportErrorAsSuccess.
#include "ServerTestSupport.h"

namespace riffline::server::test {
namespace {

class ProtocolTest : public ServerTest {};

TEST_P(ProtocolTest, SuccessEnvelopeCarriesCodeStatusAndData) {
    Player player = Login("protocol-envelope");
    Reply reply = Call("GetTitleData", json::object(), player.ticket);
    EXPECT_EQ(reply.httpStatus, 200);
    EXPECT_EQ(reply.body["code"], 200);
    EXPECT_EQ(reply.body["status"], "OK");
    EXPECT_TRUE(reply.body["data"].is_object());
}

struct RawCase {
    const char* name;
    const char* path;
    const char* contentType;
    std::string body;
    int httpStatus;
    const char* error;
};

TEST_P(ProtocolTest, BadRequestsGetTheErrorEnvelopeAndTheServerKeepsAnswering) {
    Player player = Login("protocol-raw");
    const RawCase cases[] = {
        {"unknown operation", "/Client/NoSuchOperation", "application/json", "{}", 404, "InvalidRequest"},
        {"malformed JSON", "/Client/GetTitleData", "application/json", "{\"Keys\": [", 400, "InvalidJSONContent"},
        {"JSON that is not an object", "/Client/GetTitleData", "application/json", "[1,2]", 400, "InvalidJSONContent"},
        {"wrong content type", "/Client/GetTitleData", "text/plain", "{}", 400, "InvalidContentType"},
        {"form content type", "/Client/LoginWithCustomID", "application/x-www-form-urlencoded", "CustomId=a", 400,
         "InvalidContentType"},
        {"oversized body", "/Client/GetTitleData", "application/json",
         "{\"Keys\":[\"" + std::string(300 * 1024, 'x') + "\"]}", 413, "InvalidRequest"},
        {"wrong title id", "/Client/GetTitleData", "application/json", "{\"TitleId\":\"OTHER\"}", 400, "InvalidTitleId"},
        {"invalid UTF-8 in a string", "/Client/GetTitleData", "application/json", "{\"Keys\":[\"\xff\xfe\"]}", 400,
         "InvalidJSONContent"},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = Client();
        auto result = client->Post(c.path, {{"X-Authorization", player.ticket}}, c.body, c.contentType);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.httpStatus);
        json envelope = json::parse(result->body, nullptr, false);
        ASSERT_TRUE(envelope.is_object()) << result->body;
        EXPECT_EQ(envelope["code"], c.httpStatus);
        EXPECT_EQ(envelope["error"], c.error);
        EXPECT_TRUE(envelope["errorCode"].is_number_integer());
        EXPECT_TRUE(envelope["errorMessage"].is_string());
        EXPECT_TRUE(envelope["status"].is_string());
    }
    // Still answering, with the same session.
    EXPECT_TRUE(Ok("GetTitleData", json::object(), player.ticket).contains("Data"));
}

struct FieldCase {
    const char* operation;
    json body;
    const char* field;
};

TEST_P(ProtocolTest, MissingOrWrongTypedFieldsAreInvalidParamsNamingTheField) {
    Player player = Login("protocol-fields");
    const FieldCase cases[] = {
        {"GetTitleData", {{"Keys", "CONFIG_GAME"}}, "Keys"},
        {"GetTitleData", {{"Keys", {1, 2}}}, "Keys"},
        {"UpdateUserTitleDisplayName", json::object(), "DisplayName"},
        {"UpdateUserTitleDisplayName", {{"DisplayName", 12345}}, "DisplayName"},
        {"GetLeaderboard", {{"StatisticName", "score_test_track_1"}}, "StartPosition"},
        {"GetLeaderboard", {{"StatisticName", "score_test_track_1"}, {"StartPosition", 1.5}}, "StartPosition"},
        {"GetLeaderboard", {{"StatisticName", "score_test_track_1"}, {"StartPosition", 0}, {"MaxResultsCount", 101}},
         "MaxResultsCount"},
        {"GetLeaderboard", {{"StatisticName", "score_test_track_1"}, {"StartPosition", -1}}, "StartPosition"},
        {"GetTitleNews", {{"Count", "ten"}}, "Count"},
        {"ExecuteCloudScript", json::object(), "FunctionName"},
        {"GetContentDownloadUrl", {{"Key", true}}, "Key"},
        {"GetPlayerProfile", {{"ProfileConstraints", {{"ShowTags", "yes"}}}}, "ShowTags"},
        {"AddOrUpdateContactEmail", json::object(), "EmailAddress"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.body.dump());
        json envelope = Fails(c.operation, c.body, player.ticket, "InvalidParams");
        EXPECT_EQ(envelope["code"], 400);
        EXPECT_EQ(envelope["errorCode"], 1000);
        EXPECT_TRUE(envelope["errorDetails"].contains(c.field)) << envelope.dump();
    }
    Fails("LoginWithCustomID", {{"CreateAccount", true}}, "", "InvalidParams");
    Fails("LoginWithCustomID", {{"CustomId", std::string(101, 'a')}, {"CreateAccount", true}}, "", "InvalidParams");
}

TEST_P(ProtocolTest, ReportErrorAsSuccessAnswers200WithTheRealCodeInTheBody) {
    Reply reply = Call("GetTitleData", json::object(), "", {{"X-ReportErrorAsSuccess", "true"}});
    EXPECT_EQ(reply.httpStatus, 200);
    EXPECT_EQ(reply.body["code"], 401);
    EXPECT_EQ(reply.body["error"], "NotAuthenticated");
    EXPECT_EQ(reply.body["errorCode"], 1074);
}

TEST_P(ProtocolTest, MatchingTitleIdAndCustomTagsAreAccepted) {
    Player player = Login("protocol-title");
    json data = Ok("GetTitleData", {{"TitleId", "RIFF"}, {"CustomTags", {{"a", "b"}}}}, player.ticket);
    EXPECT_TRUE(data["Data"].contains("CONFIG_GAME"));
}

RIFFLINE_ENGINES(ProtocolTest);

class RateLimitTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        o.playerRequestsPerMinute = 3;
        o.addressRequestsPerMinute = 0;
    }
};

TEST_P(RateLimitTest, PlayerOverTheLimitGets429WithRetryAfter) {
    Player player = Login("rate-limited");
    Player other = Login("rate-other");
    for (int i = 0; i < 3; ++i) Ok("GetTitleNews", json::object(), player.ticket);
    Reply reply = Call("GetTitleNews", json::object(), player.ticket);
    EXPECT_EQ(reply.httpStatus, 429);
    EXPECT_EQ(reply.body["error"], "APIClientRequestRateLimitExceeded");
    EXPECT_EQ(reply.body["errorCode"], 1199);
    ASSERT_TRUE(reply.body["retryAfterSeconds"].is_number_integer());
    EXPECT_GE(reply.body["retryAfterSeconds"].get<int>(), 1);
    ASSERT_TRUE(reply.headers.count("Retry-After"));
    EXPECT_EQ(std::stoi(reply.headers.find("Retry-After")->second), reply.body["retryAfterSeconds"].get<int>());
    // Another player's allowance is separate.
    Ok("GetTitleNews", json::object(), other.ticket);
}

RIFFLINE_ENGINES(RateLimitTest);

class AddressRateLimitTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override { o.addressRequestsPerMinute = 2; }
};

TEST_P(AddressRateLimitTest, AddressOverTheLimitGets429EvenWithoutSession) {
    Call("GetTitleData", json::object());
    Call("GetTitleData", json::object());
    Reply reply = Call("LoginWithCustomID", {{"CustomId", "x"}, {"CreateAccount", true}});
    EXPECT_EQ(reply.httpStatus, 429);
    EXPECT_EQ(reply.body["error"], "APIClientRequestRateLimitExceeded");
}

INSTANTIATE_TEST_SUITE_P(Engines, AddressRateLimitTest, testing::Values(Engine::SQLITE), EngineName);

}  // namespace
}  // namespace riffline::server::test
