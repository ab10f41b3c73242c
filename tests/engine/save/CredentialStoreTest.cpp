// The credential store: owner-only file and folders, exact round trip of secrets, deletion, and that a
// secret's value never reaches the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/save/CredentialStore.h"
#include "engine/save/SaveTestSupport.h"

namespace engine {
namespace {

using savetest::TempFolder;

constexpr const char* TOKEN_NAME = "LOGIN_APPLE_IDENTITY_TOKEN";
constexpr const char* TOKEN =
    "eyJraWQiOiJXNldjT0tCIiwiYWxnIjoiUlMyNTYifQ.eyJpc3MiOiJodHRwczovL2FwcGxlaWQifQ.c2lnbmF0dXJl";

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
    }
    void TearDown() override { Log::SetEchoToStderr(true); }

    TempFolder folder;
};

TEST_F(CredentialStoreTest, FileIsOwnerOnlyAndCreatedFoldersTooEvenUnderAPermissiveUmask) {
    const std::filesystem::path file = folder / "data" / "riffline" / "credentials";
    mode_t previousMask = ::umask(0);
    CredentialStore store(file);
    bool saved = store.Save(TOKEN_NAME, TOKEN);
    ::umask(previousMask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(file.parent_path().parent_path()), 0700u);
    // Rewrites keep the mode; the temporary file does not linger.
    ASSERT_TRUE(store.Save(TOKEN_NAME, "second"));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_FALSE(std::filesystem::exists(store.Path().string() + ".tmp"));
}

TEST_F(CredentialStoreTest, SecretsRoundTripExactlyAcrossInstances) {
    const std::vector<std::pair<std::string, std::string>> secrets = {
        {TOKEN_NAME, TOKEN},
        {"empty", ""},
        {"lines and spaces", "a b\nc\n\n 12 34\n"},
        {"binary", std::string("\0\x01\xff\n7 8\n", 8)},
        {"Unicode Ключ", "トークン"},
        {"long", std::string(100000, 'z')},
    };
    const std::filesystem::path file = folder / "credentials";
    {
        CredentialStore store(file);
        for (const auto& [name, value] : secrets) ASSERT_TRUE(store.Save(name, value)) << name;
    }
    CredentialStore reopened(file);
    for (const auto& [name, value] : secrets) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(reopened.Has(name));
        EXPECT_EQ(reopened.Load(name, "default"), value);
    }
    EXPECT_EQ(reopened.Load("login_apple_identity_token", "default"), "default");
    EXPECT_FALSE(reopened.Has("absent"));

    ASSERT_TRUE(reopened.Save(TOKEN_NAME, "replaced"));
    EXPECT_EQ(CredentialStore(file).Load(TOKEN_NAME, ""), "replaced");
}

TEST_F(CredentialStoreTest, DeleteRemovesOneSecretAndDeleteAllTheFile) {
    const std::filesystem::path file = folder / "credentials";
    CredentialStore store(file);
    EXPECT_EQ(store.Load(TOKEN_NAME, ""), "");
    ASSERT_TRUE(store.Save(TOKEN_NAME, TOKEN));
    ASSERT_TRUE(store.Save("other", "kept"));

    EXPECT_TRUE(store.Delete(TOKEN_NAME));
    EXPECT_EQ(store.Load(TOKEN_NAME, "gone"), "gone");
    EXPECT_EQ(store.Load("other", ""), "kept");
    EXPECT_TRUE(store.Delete("never saved"));

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(store.Load("other", "gone"), "gone");
    EXPECT_TRUE(store.DeleteAll()) << "deleting what is not there is not an error";

    ASSERT_TRUE(store.Save(TOKEN_NAME, "after"));
    EXPECT_EQ(store.Load(TOKEN_NAME, ""), "after");
    // Deleting the last secret leaves no file behind.
    EXPECT_TRUE(store.Delete(TOKEN_NAME));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CredentialStoreTest, DamagedOrWidenedFilesAreHandledAndTheSecretIsNeverLogged) {
    const std::filesystem::path file = folder / "credentials";
    CredentialStore store(file);
    ASSERT_TRUE(store.Save(TOKEN_NAME, TOKEN));

    // Someone made it readable by others: it is narrowed again on the next read.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(store.Load(TOKEN_NAME, ""), TOKEN);
    EXPECT_EQ(ModeOf(file), 0600u);

    // A truncated file reads as empty and is replaced by the next save.
    std::string whole = Contents(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 10);
    EXPECT_EQ(store.Load(TOKEN_NAME, "none"), "none");
    ASSERT_TRUE(store.Save(TOKEN_NAME, TOKEN));
    EXPECT_EQ(store.Load(TOKEN_NAME, ""), TOKEN);

    EXPECT_TRUE(Log::Contains("Credential store"));
    for (const LogEntry& entry : Log::Captured()) EXPECT_EQ(entry.message.find(TOKEN), std::string::npos);
}

TEST_F(CredentialStoreTest, AFailedWriteKeepsTheEarlierContents) {
    const std::filesystem::path file = folder / "credentials";
    CredentialStore store(file);
    ASSERT_TRUE(store.Save(TOKEN_NAME, TOKEN));
    // A folder where the temporary file must go makes the write fail before anything is replaced.
    std::filesystem::create_directory(file.string() + ".tmp");
    std::filesystem::create_directory(file.string() + ".tmp/keep");
    EXPECT_FALSE(store.Save(TOKEN_NAME, "new"));
    EXPECT_EQ(store.Load(TOKEN_NAME, ""), TOKEN);
    EXPECT_TRUE(Log::Contains("Credential store: could not"));
}

}  // namespace
}  // namespace engine
