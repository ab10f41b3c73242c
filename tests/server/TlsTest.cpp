// HTTPS: with a certificate and key the service speaks TLS, and the protocol is the same.
#include <cstdlib>
#include <memory>
#include <vector>

#include "ServerTestSupport.h"

namespace riffline::server::test {
namespace {

class TlsTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override {
        certificate = dir->Path() + "/cert.pem";
        key = dir->Path() + "/key.pem";
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
            "' -out '" + certificate + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "the openssl command is not available to make a certificate";
        o.tlsCertFile = certificate;
        o.tlsKeyFile = key;
    }
    std::string certificate, key;
};

TEST_P(TlsTest, SignsInAndReadsTitleDataOverHttps) {
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(certificate.c_str());
    client.enable_server_certificate_verification(false);
    auto login = client.Post("/Client/LoginWithCustomID",
                             json{{"CustomId", "tls"}, {"CreateAccount", true}}.dump(), "application/json");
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

TEST_P(TlsTest, SilentConnectionsDoNotDelayOtherHandshakes) {
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 20; ++i) silent.push_back(std::make_unique<RawConnection>(port));
    httplib::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(false);
    client.set_connection_timeout(20, 0);
    client.set_read_timeout(20, 0);
    auto login =
        client.Post("/Client/LoginWithCustomID",
                    json{{"CustomId", "tls-crowd"}, {"CreateAccount", true}}.dump(), "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
}

struct HandshakeCase {
    const char* name;
    const char* clientOptions;  // for openssl s_client; SECLEVEL=0 so that only the server can refuse
    bool accepted;
};

TEST_P(TlsTest, OnlyTls12AndLaterWithForwardSecretAeadSuitesAreAccepted) {
    const HandshakeCase cases[] = {
        {"TLS 1.3", "-tls1_3", true},
        {"TLS 1.2, ECDHE with AES-GCM", "-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256", true},
        {"TLS 1.2, ECDHE with ChaCha20-Poly1305", "-tls1_2 -cipher ECDHE-RSA-CHACHA20-POLY1305", true},
        {"TLS 1.2, RSA key exchange", "-tls1_2 -cipher 'AES128-GCM-SHA256:@SECLEVEL=0'", false},
        {"TLS 1.2, CBC with SHA-1", "-tls1_2 -cipher 'ECDHE-RSA-AES128-SHA:@SECLEVEL=0'", false},
        {"TLS 1.1", "-tls1_1 -cipher 'DEFAULT:@SECLEVEL=0'", false},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string command = "openssl s_client -connect 127.0.0.1:" + std::to_string(port) + " " +
                                    c.clientOptions + " </dev/null >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()) == 0, c.accepted);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TlsTest, testing::Values(Engine::SQLITE), EngineName);

}  // namespace
}  // namespace riffline::server::test
