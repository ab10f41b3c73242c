// The client's handling of answers and of the session: every unreadable answer becomes the connection
// error, error envelopes reach the error callback as sent, and the session ticket goes only where it
// belongs (and never into the log).
#include <gtest/gtest.h>

#include <memory>

#include "BackendTestSupport.h"
#include "backend/BackendAPI.h"
#include "backend/PlayFabClient.h"

namespace {

using backendtest::BackendTest;
using backendtest::Outcome;
using testsupport::TestHttpServer;

constexpr const char* TICKET = "secret-session-ticket-42";

struct Reply {
    int status;
    std::string body;
};

class PlayFabClientTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        PointAt(server.url());
    }
    // Every later call is answered with `reply`; sign-ins with a session.
    void AnswerWith(Reply reply) {
        server.SetHandler([reply](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/Client/LoginWithCustomID") {
                TestHttpServer::SuccessEnvelope(res, std::string(R"({"PlayFabId":"P1","SessionTicket":")") +
                                                         TICKET + R"(","NewlyCreated":false})");
                return;
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
    }
    void SignIn() {
        Outcome<LoginResult> login;
        BackendAPI::LoginDebug("dev", login.OnResult(), login.OnError());
        ASSERT_TRUE(login.Wait());
        ASSERT_TRUE(login.result);
    }
    static void ExpectConnectionError(const PlayFabError& e, const std::string& endpoint) {
        EXPECT_EQ(e.HttpCode, 503);
        EXPECT_EQ(e.HttpStatus, "Service Unavailable");
        EXPECT_EQ(e.ErrorName, "Connection error");
        EXPECT_EQ(e.Error, 2);
        EXPECT_EQ(e.ApiEndpoint, endpoint);
    }

    TestHttpServer server;
};

TEST_F(PlayFabClientTest, AnUnreadableAnswerIsTheConnectionError) {
    const Reply replies[] = {
        {200, "not json at all"},
        {200, ""},
        {200, "[1,2]"},
        {200, R"({"code":200,"data":{"Data":)"},  // cut short
        {200, R"({"code":200,"status":"OK"})"},   // no data
        {200, R"({"code":200,"status":"OK","data":[1]})"},
        {200, R"({"status":"OK","data":{}})"},  // no code
        {200, R"({"code":"200","data":{}})"},
        {200, R"({"code":200.5,"data":{}})"},
        {502, "<html><body>502 Bad Gateway</body></html>"},
        {400, R"({"code":400,"status":"BadRequest","error":"InvalidParams"})"},  // no error code
    };
    AnswerWith({200, "{}"});
    SignIn();
    for (const Reply& reply : replies) {
        AnswerWith(reply);
        Outcome<PlayFabResult> call;
        BackendAPI::GetTitleData(call.OnResult(), call.OnError());
        ASSERT_TRUE(call.Wait()) << reply.body;
        EXPECT_EQ(call.calls, 1) << reply.body;
        EXPECT_FALSE(call.result) << reply.body;
        ASSERT_TRUE(call.error) << reply.body;
        ExpectConnectionError(*call.error, "/Client/GetTitleData");
        EXPECT_TRUE(call.OnMainThread());
    }
}

TEST_F(PlayFabClientTest, ASignInAnswerWithoutATicketIsTheConnectionErrorAndSignsNobodyIn) {
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        TestHttpServer::SuccessEnvelope(res, R"({"PlayFabId":"P1","NewlyCreated":true})");
    });
    Outcome<LoginResult> login;
    BackendAPI::LoginDebug("dev", login.OnResult(), login.OnError());
    ASSERT_TRUE(login.Wait());
    ASSERT_TRUE(login.error);
    ExpectConnectionError(*login.error, "/Client/LoginWithCustomID");
    EXPECT_FALSE(PlayFabClient::IsSignedIn());
}

TEST_F(PlayFabClientTest, ErrorEnvelopesReachTheErrorCallbackAsSent) {
    struct Case {
        Reply reply;
        int httpCode;
        int error;
        std::string name;
        std::string report;
    };
    const Case cases[] = {
        {{400,
          R"({"code":400,"status":"BadRequest","error":"InvalidParams","errorCode":1000,"errorMessage":"Invalid input parameters","errorDetails":{"DisplayName":["too short","too plain"]}})"},
         400,
         1000,
         "InvalidParams",
         "/Client/GetTitleData: Invalid input parameters\nDisplayName: too short too plain"},
        // Reported as success: the body's code is the truth.
        {{200, R"({"code":401,"status":"Unauthorized","error":"NotAuthenticated","errorCode":1074})"},
         401,
         1074,
         "NotAuthenticated",
         "/Client/GetTitleData: NotAuthenticated"},
        {{429,
          R"({"code":429,"status":"TooManyRequests","error":"APIClientRequestRateLimitExceeded","errorCode":1199,"errorMessage":"slow down","retryAfterSeconds":3})"},
         429,
         1199,
         "APIClientRequestRateLimitExceeded",
         "/Client/GetTitleData: slow down"},
    };
    AnswerWith({200, "{}"});
    SignIn();
    for (const Case& c : cases) {
        AnswerWith(c.reply);
        Outcome<PlayFabResult> call;
        BackendAPI::GetTitleData(call.OnResult(), call.OnError());
        ASSERT_TRUE(call.Wait());
        ASSERT_TRUE(call.error) << c.name;
        EXPECT_EQ(call.error->HttpCode, c.httpCode);
        EXPECT_EQ(call.error->Error, c.error);
        EXPECT_EQ(call.error->ErrorName, c.name);
        EXPECT_EQ(call.error->GenerateErrorReport(), c.report);
    }
}

TEST_F(PlayFabClientTest, TheTicketOfTheSignInGoesWithEveryLaterCallAndNeverIntoTheLog) {
    AnswerWith({200, R"({"code":200,"status":"OK","data":{"Data":{}}})"});
    Outcome<PlayFabResult> early;
    BackendAPI::GetTitleData(early.OnResult(), early.OnError());
    ASSERT_TRUE(early.Wait());
    ASSERT_TRUE(early.error);
    EXPECT_EQ(early.error->Error, 1074) << "a call before sign-in fails as not authenticated";
    EXPECT_TRUE(server.requests().empty()) << "and nothing is sent";

    SignIn();
    EXPECT_TRUE(PlayFabClient::IsSignedIn());
    EXPECT_EQ(PlayFabClient::PlayFabId(), "P1");
    Outcome<PlayFabResult> later;
    BackendAPI::GetTitleData(later.OnResult(), later.OnError());
    ASSERT_TRUE(later.Wait());
    ASSERT_TRUE(later.result);
    EXPECT_EQ(later.result->data, (nlohmann::json{{"Data", nlohmann::json::object()}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].HasHeader("X-Authorization"));
    EXPECT_EQ(requests[1].Header("X-Authorization"), TICKET);

    PlayFabClient::ForgetSession();
    Outcome<PlayFabResult> afterLogout;
    BackendAPI::GetTitleData(afterLogout.OnResult(), afterLogout.OnError());
    ASSERT_TRUE(afterLogout.Wait());
    ASSERT_TRUE(afterLogout.error);
    EXPECT_EQ(afterLogout.error->Error, 1074);

    for (const engine::LogEntry& line : engine::Log::Captured()) {
        EXPECT_EQ(line.message.find(TICKET), std::string::npos) << line.message;
    }
}

TEST_F(PlayFabClientTest, AStoppedServerIsTheConnectionErrorOnTheMainThread) {
    AnswerWith({200, "{}"});
    SignIn();
    PlayFabClient::CloseIdleConnections();  // else the stopping server waits for the idle connection
    const int port = server.port();
    server.Stop();
    const testsupport::ClosedPort gone(port);  // no server of a parallel test answers in its place
    Outcome<ExecuteCloudScriptResult> call;
    BackendAPI::StartCloudHelloWorld(call.OnResult(), call.OnError());
    ASSERT_TRUE(call.Wait());
    ASSERT_TRUE(call.error);
    ExpectConnectionError(*call.error, "/Client/ExecuteCloudScript");
    EXPECT_TRUE(call.OnMainThread());
}

TEST_F(PlayFabClientTest, ShuttingDownDropsTheCallbacksOfCallsInFlight) {
    AnswerWith({200, "{}"});
    SignIn();
    Outcome<PlayFabResult> call;
    BackendAPI::GetTitleData(call.OnResult(), call.OnError());
    PlayFabClient::Shutdown();
    testsupport::PumpUntil([] { return !engine::MainThreadQueue::HasPending(); });
    EXPECT_EQ(call.calls, 0);
    EXPECT_FALSE(PlayFabClient::IsSignedIn());

    Outcome<PlayFabResult> unconfigured;
    BackendAPI::GetTitleData(unconfigured.OnResult(), unconfigured.OnError());
    ASSERT_TRUE(unconfigured.Wait());
    ASSERT_TRUE(unconfigured.error);
    EXPECT_EQ(unconfigured.error->Error, 2);
}

}  // namespace
