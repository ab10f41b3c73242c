// HTTPS: with a certificate and key the service speaks TLS, and the protocol is the same.
#include "ServerTestSupport.h"

#include <cstdlib>

namespace riffline::server::test {
namespace {

class TlsTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        certificate = dir->Path() + "/cert.pem";
        key = dir->Path() + "/key.pem";
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
                                    key + "' -out '" + certificate + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the openssl command is not available to make a certificate";
        o.tlsCertFile = certificate;
        o.tlsKeyFile = key;
    }
    std::string certificate, key;
};

TEST_P(TlsTest, SignsInAndReadsTitleDataOverHttps) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(certificate.c_str());
    client.enable_server_certificate_verification(false);
    auto login = client.Post("/Client/LoginWithCustomID", json{{"CustomId", "tls"}, {"CreateAccount", true}}.dump(),
                             "application/json");
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << login->body;
    const std::string ticket = json::parse(login->body)["data"]["SessionTicket"];
    auto data = client.Post("/Client/GetTitleData", {{"X-Authorization", ticket}}, "{}", "application/json");
    ASSERT_TRUE(data);
    EXPECT_TRUE(json::parse(data->body)["data"]["Data"].contains("CONFIG_GAME"));
    // Plain HTTP on the TLS port gets no answer.
    httplib::Client plain("127.0.0.1", port);
    plain.set_read_timeout(2, 0);
    auto refused = plain.Post("/Client/GetTitleData", "{}", "application/json");
    EXPECT_TRUE(!refused || refused->status != 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, TlsTest, testing::Values(Engine::SQLITE), EngineName);

}  // namespace
}  // namespace riffline::server::test
