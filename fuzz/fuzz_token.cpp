// A sign-in proof as a player sends it: a signed JWT checked against a known key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/auth/Jwt.h"
#include "server/core/Rsa.h"

using namespace riffline::server;

namespace {

// Made before the first input: generating the key takes longer than one input may.
std::shared_ptr<const RsaKey>& Key() {
    static std::shared_ptr<const RsaKey> key = RsaKey::Generate(2048);
    return key;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)Key();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<const RsaKey> key = Key();
    jwt::Expectations expected;
    expected.issuers = {"https://accounts.example"};
    expected.audience = "riffline";
    expected.nowSeconds = 1700000000;
    const auto verified = jwt::Verify(
        std::string_view(reinterpret_cast<const char*>(data), size),
        [](const std::string& kid) { return kid == "k1" ? key : nullptr; }, expected);
    (void)verified;
    return 0;
}
