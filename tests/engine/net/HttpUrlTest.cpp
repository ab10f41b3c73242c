#include <gtest/gtest.h>

#include "engine/net/HttpUrl.h"

namespace {

TEST(HttpUrlTest, ParsesBaseAddresses) {
    struct Case {
        const char* text;
        bool valid;
        const char* origin;
        const char* prefix;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080", "", true},
        {"https://RIFF.playfabapi.com", true, "https://RIFF.playfabapi.com:443", "", false},
        {"HTTP://localhost/", true, "http://localhost:80", "", true},
        {"https://example.org:8443/riffline/", true, "https://example.org:8443", "/riffline", false},
        {"http://[::1]:9000", true, "http://[::1]:9000", "", true},
        {"ftp://example.org", false, "", "", false},
        {"example.org", false, "", "", false},
        {"http://", false, "", "", false},
        {"http://host:", false, "", "", false},
        {"http://host:0", false, "", "", false},
        {"http://host:65536", false, "", "", false},
        {"http://user:pw@host", false, "", "", false},
        {"http://host/path?x=1", false, "", "", false},
    };
    for (const Case& c : cases) {
        auto url = engine::HttpUrl::Parse(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url) continue;
        EXPECT_EQ(url->Origin(), c.origin) << c.text;
        EXPECT_EQ(url->prefix, c.prefix) << c.text;
        EXPECT_EQ(url->IsLoopback(), c.loopback) << c.text;
    }
}

}  // namespace
