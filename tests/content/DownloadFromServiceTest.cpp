// Content download end to end: packs made in the test are published into the title service running in
// process (real HTTP on 127.0.0.1, a temporary SQLite database), the catalog is read from the service's
// storage through the backend storage providers, and the packs are downloaded, verified and cached.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/BackendAPI.h"
#include "backend/BackendTestSupport.h"
#include "backend/EmbeddedContent.h"
#include "content/DownloadCommand.h"
#include "content/DownloadTestContent.h"
#include "content/PlayFabStorageProviders.h"
#include "content/PlayFabStorageSettings.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/catalog/TextAsset.h"
#include "server/api/ServiceContext.h"

namespace {

namespace fs = std::filesystem;
using downloadtest::FilesEndingIn;
using downloadtest::MakeContent;
using downloadtest::TestContent;

const std::vector<std::string> LABELS{"content"};

// Runs a real service inside the test process, signed in and with freshly made packs on disk.
// Nothing is uploaded until a test calls Publish, so the usual order is Publish, open a catalog
// with the storage providers registered, then Download. Every provider set is kept in a list so
// that TearDown can cancel it.
class DownloadFromServiceTest : public backendtest::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The backend client keeps up to two connections open; the downloads need a request thread more.
        EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
        options.threads = 4;
        auto started = backend.Start(options);
        ASSERT_TRUE(started) << started.error().message;
        // The client takes its settings from the backend after it has started, and signing in
        // needs both.
        PlayFabClient::Configure(backend.ClientSettings());
        SignIn();
        content = MakeContent(dir.path() / "built");
    }
    // Also called again by tests that drop the session. Its assertions end this helper, not the
    // calling test.
    void SignIn() {
        backendtest::Outcome<LoginResult> login;
        BackendAPI::LoginDebug("download-test", login.OnResult(), login.OnError());
        ASSERT_TRUE(login.Wait());
        ASSERT_TRUE(login.result.has_value());
    }
    // A failed publish is recorded as a test failure and yields an empty report, so the caller
    // goes on without reading a missing value.
    EmbeddedContent::Report Publish() {
        auto report = EmbeddedContent::Publish(backend, content.folder);
        EXPECT_TRUE(report) << report.error().message;
        return report.ValueOr(EmbeddedContent::Report{});
    }
    // A catalog with the storage providers, reading the published catalog (on the main thread).
    std::unique_ptr<engine::ContentCatalog> OpenCatalog(
        const std::string& location = "playfab://catalog.json") {
        // All catalogs opened here share one cache folder, which lets a second one play the part
        // of the next start of the game. Tests that need an empty cache build their own catalog.
        auto catalog = std::make_unique<engine::ContentCatalog>(cache());
        providers.push_back(PlayFabStorageProviders::Register(*catalog));
        std::string error;
        EXPECT_TRUE(catalog->Initialize(location, &error)) << error;
        return catalog;
    }
    // Starts the download and runs main-thread completions until it ends; the handle it ended with.
    engine::CatalogHandle Download(engine::ContentCatalog& catalog, std::vector<float>* progress = nullptr) {
        // Stays invalid until the completion callback stores the finished handle, which makes its
        // validity the signal to stop pumping. A failed download ends the wait too, so callers
        // check succeeded.
        engine::CatalogHandle done;
        auto handle = catalog.DownloadDependencies(LABELS, [&](const engine::CatalogHandle& h) { done = h; });
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            // Records a value when it differs from the last one. Sampling comes before the check
            // for the end, so the final percentage is still recorded in the round that stops the
            // loop.
            if (progress && (progress->empty() || progress->back() != handle.percentComplete()))
                progress->push_back(handle.percentComplete());
            return done.IsValid();
        })) << "the download never ended";
        return done;
    }
    fs::path cache() const { return dir.path() / "cache"; }
    void TearDown() override {
        // Providers are cancelled while the service is still up, and the service stops last. A
        // test may have stopped it already, so Stop can run a second time here.
        for (auto& p : providers) p->Cancel();
        BackendTest::TearDown();
        backend.Stop();
    }

    EmbeddedBackend backend;
    TestContent content;
    std::vector<std::shared_ptr<PlayFabStorageProviders>> providers;
};

TEST_F(DownloadFromServiceTest, FreshCacheDownloadsEveryPackAndTheNextStartFindsNothingToDownload) {
    const EmbeddedContent::Report report = Publish();
    EXPECT_EQ(report.uploaded, 3);  // both packs and the catalog
    EXPECT_EQ(report.catalogLocation, "playfab://catalog.json");

    {
        auto catalog = OpenCatalog(report.catalogLocation);
        // With an empty cache, the size to download is the sum of all the packs.
        EXPECT_EQ(catalog->GetDownloadSize(LABELS), content.totalBytes);
        std::ostringstream out;
        EXPECT_EQ(RunContentDownload(*catalog, LABELS, out), 0) << out.str();
        const std::string printed = out.str();
        EXPECT_NE(printed.find(std::to_string(content.totalBytes) + " bytes to fetch"), std::string::npos)
            << printed;
        EXPECT_NE(printed.find("Downloading content: 0 %"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Downloading content: 100 %"), std::string::npos) << printed;
        // find gives the first position of each text, so this checks that 0 % was printed before
        // 100 %.
        EXPECT_LT(printed.find("Downloading content: 0 %"), printed.find("Downloading content: 100 %"));
        EXPECT_NE(printed.find("Content download complete"), std::string::npos) << printed;
    }
    // A cached pack is named by its content hash, not by its name in the catalog.
    for (const auto& pack : content.packs)
        EXPECT_TRUE(fs::exists(cache() / "packs" / (pack.hash + ".pack"))) << pack.name;
    // Leftover partial files would mean that a download had not been finished or tidied up.
    EXPECT_TRUE(FilesEndingIn(cache(), ".partial").empty());

    // The next start: the same cache, a new catalog.
    auto catalog = OpenCatalog(report.catalogLocation);
    EXPECT_EQ(catalog->GetDownloadSize(LABELS), 0);
    std::ostringstream out;
    EXPECT_EQ(RunContentDownload(*catalog, LABELS, out), 0);
    // With nothing to fetch the command still returns 0, but it prints no progress.
    EXPECT_EQ(out.str().find("Downloading content"), std::string::npos) << out.str();
    engine::CatalogHandle loaded;
    catalog->LoadAsset("text_0", [&](const engine::CatalogHandle& h) { loaded = h; });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return loaded.IsValid(); }));
    ASSERT_TRUE(loaded.succeeded()) << loaded.error();
    // Comparing the full text shows that the pack in the cache is usable, not merely present.
    EXPECT_EQ(loaded.As<engine::TextAsset>()->text, downloadtest::Filler(300000, 0));

    // Publishing again stores nothing new.
    const EmbeddedContent::Report again = Publish();
    // The same three files as before, both packs and the catalog, are recognised as already
    // stored.
    EXPECT_EQ(again.uploaded, 0);
    EXPECT_EQ(again.unchanged, 3);
}

TEST_F(DownloadFromServiceTest, ProgressRunsFromZeroToOneAndTheAddressesComeThroughTheCdnSetting) {
    Publish();
    for (bool useCdn : {true, false}) {
        SCOPED_TRACE(useCdn ? "through the CDN" : "direct");
        PlayFabStorageSettings::UseCdn = useCdn;
        // A new cache for each pass; with a shared one the second pass would find the packs in
        // place and download nothing.
        testsupport::TempFolder otherCache;
        engine::ContentCatalog catalog(otherCache.path());
        providers.push_back(PlayFabStorageProviders::Register(catalog));
        std::string error;
        ASSERT_TRUE(catalog.Initialize("playfab://catalog.json", &error)) << error;
        std::vector<float> progress;
        engine::CatalogHandle done = Download(catalog, &progress);
        ASSERT_TRUE(done.succeeded()) << done.error();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.front(), 0.0f);
        EXPECT_EQ(progress.back(), 1.0f);
        // Progress may pause but must not go back, even though several packs add to it.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
    // The setting is static and outlives the fixture, so it is put back for the tests that follow.
    PlayFabStorageSettings::UseCdn = true;
}

// An address can be requested before its download is due. The test separates that address from a
// new one by signing out in between: whatever still works must have used the one asked for
// earlier.
TEST_F(DownloadFromServiceTest, AnAddressAskedAheadServesOneDownloadWhileItIsFresh) {
    Publish();
    const auto& pack = content.packs[0];
    const std::string location = "playfab://" + pack.location;
    struct Case {
        const char* what;
        std::chrono::seconds reuse;
        bool served;
    } cases[] = {{"fresh", std::chrono::seconds(600), true},
                 {"too old to trust", std::chrono::seconds(0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ended signed out, and PrepareFetches needs a session to get its
        // address.
        SignIn();
        testsupport::TempFolder otherCache;
        engine::ContentCatalog catalog(otherCache.path());
        auto storage = PlayFabStorageProviders::Register(catalog);
        providers.push_back(storage);
        // With 600 s the prepared address is still fresh when the fetch comes; with 0 s it counts
        // as expired at once, and the fetch has to ask the backend again.
        storage->shared().addressReuse = c.reuse;
        storage->PrepareFetches({location});
        // Signed out, the backend gives no new address: only the one asked ahead can serve the fetch.
        PlayFabClient::ForgetSession();
        std::string error;
        const fs::path file = otherCache.path() / "packs" / (pack.hash + ".pack");
        EXPECT_EQ(storage->FetchToFile(location, file, pack.hash, &error), c.served) << error;
        // A refused fetch must not leave a file under the pack's name, where it could pass for a
        // cached pack.
        EXPECT_EQ(fs::exists(file), c.served);
        // Each address serves one download; the next asks again.
        EXPECT_FALSE(storage->FetchToFile(location, otherCache.path() / "again.pack", pack.hash, &error));
        // The error names the backend call, which shows that the fetch failed while asking for a
        // new address rather than by reusing the old one.
        EXPECT_NE(error.find("GetContentDownloadUrl"), std::string::npos) << error;
    }
}

TEST_F(DownloadFromServiceTest, PackCorruptedOnTheServerIsRefusedByItsHashAndNothingStaysInTheCache) {
    struct Case {
        const char* what;
        bool reuploaded;  // true: stored again (the service announces the bad file's hash); false: damaged on
                          // disk
    } cases[] = {{"damaged in the service's storage", false}, {"replaced through an upload", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Publishing on each pass works because the end of the loop puts the good pack back.
        Publish();
        riffline::server::ServiceContext* service = backend.Service();
        ASSERT_NE(service, nullptr);
        const auto& pack = content.packs[0];
        std::string bad = pack.bytes;
        // XOR with a nonzero value always changes the byte and keeps the length, so a size check
        // could not notice the damage; the hash has to.
        bad[bad.size() / 2] ^= 0x5a;
        if (c.reuploaded) {
            const fs::path file = dir.path() / "bad.pack";
            downloadtest::WriteFile(file, bad);
            // The service now stores the bad bytes under the pack's key with a hash that fits
            // them. The published catalog still lists the good hash, and that is the one the
            // download must be held to.
            service->content->Upload(*service->db, pack.location, file.string(), "application/octet-stream");
        } else {
            auto stored = service->content->Find(*service->db, pack.location);
            ASSERT_TRUE(stored);
            // Adds owner write permission first, so that the stored file can be overwritten even
            // if it was kept read-only.
            fs::permissions(stored->path, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add);
            downloadtest::WriteFile(stored->path, bad);
        }
        testsupport::TempFolder otherCache;
        engine::ContentCatalog catalog(otherCache.path());
        providers.push_back(PlayFabStorageProviders::Register(catalog));
        std::string error;
        ASSERT_TRUE(catalog.Initialize("playfab://catalog.json", &error)) << error;
        engine::CatalogHandle done = Download(catalog);
        EXPECT_FALSE(done.succeeded());
        EXPECT_NE(done.error().find("does not match its hash"), std::string::npos) << done.error();
        EXPECT_FALSE(fs::exists(otherCache.path() / "packs" / (pack.hash + ".pack")));
        // Packs fetched beside it stay only if verified: every cached file is named by its own hash.
        for (const fs::path& kept : FilesEndingIn(otherCache.path(), ".pack")) {
            std::ifstream in(kept, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(kept.stem().string(), engine::Sha256::HexOf(bytes)) << kept;
        }
        EXPECT_TRUE(FilesEndingIn(otherCache.path(), ".partial").empty());
        // The refused pack still counts as missing, so a later download will ask for it again.
        EXPECT_GT(catalog.GetDownloadSize(LABELS), 0);
        // The good file again (the storage keeps files by hash: mend the damaged one in place too).
        service->content->Upload(*service->db, pack.location, (content.folder / pack.location).string(),
                                 "application/octet-stream");
        downloadtest::WriteFile(service->content->Find(*service->db, pack.location)->path, pack.bytes);
        // Uses the same catalog and cache as the failed attempt: a refusal must not block a later
        // try.
        done = Download(catalog);
        EXPECT_TRUE(done.succeeded()) << done.error();
    }
}

TEST_F(DownloadFromServiceTest, BackendFailuresCompleteTheDownloadAsFailed) {
    Publish();
    enum class Before { NOTHING, SIGN_OUT, STOP_SERVICE };
    struct Case {
        const char* what;
        bool missingKey;
        Before before;
        const char* errorHas;
    } cases[] = {
        {"ContentNotFound", true, Before::NOTHING, "Content not found"},
        {"not signed in", false, Before::SIGN_OUT, "GetContentDownloadUrl"},
        {"service down", false, Before::STOP_SERVICE, "GetContentDownloadUrl"},
    };
    // Declared outside the loop so that the object returned when the service is stopped lives
    // until the test ends.
    std::unique_ptr<testsupport::ClosedPort> gone;
    // Neither signing out nor stopping the service is undone between cases, so the order of the
    // table matters: the missing key needs a session and a running service and must come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A catalog shipped with the game whose packs live in the service's storage.
        testsupport::TempFolder local;
        // The callback rewrites each pack's location in the catalog. The catalog itself is read
        // from the local folder, so opening it needs no service, and the failure comes from
        // fetching the packs.
        MakeContent(local.path(), [&](const downloadtest::TestPack& p) {
            return c.missingKey ? "playfab://packs/never-uploaded.pack" : "playfab://" + p.location;
        });
        testsupport::TempFolder otherCache;
        engine::ContentCatalog catalog(otherCache.path());
        providers.push_back(PlayFabStorageProviders::Register(catalog));
        std::string error;
        ASSERT_TRUE(catalog.Initialize(local.path().string(), &error)) << error;
        if (c.before == Before::SIGN_OUT) PlayFabClient::ForgetSession();
        if (c.before == Before::STOP_SERVICE) gone = backendtest::StopHoldingThePort(backend);
        engine::CatalogHandle done = Download(catalog);
        // The failure has to arrive as a completed handle; a download that never completed would
        // already have failed inside Download.
        EXPECT_FALSE(done.succeeded());
        EXPECT_NE(done.error().find(c.errorHas), std::string::npos) << done.error();
        EXPECT_TRUE(FilesEndingIn(otherCache.path(), ".pack").empty());
    }
}

TEST_F(DownloadFromServiceTest, PublishingNeedsARunningServiceAndPacksThatMatchTheirCatalog) {
    auto pack = content.packs[1];
    // Changes the file on disk while the catalog beside it keeps describing the old bytes.
    downloadtest::WriteFile(content.folder / pack.location, "not the pack");
    auto mismatched = EmbeddedContent::Publish(backend, content.folder);
    ASSERT_FALSE(mismatched);
    EXPECT_NE(mismatched.error().message.find("does not match the catalog"), std::string::npos)
        << mismatched.error().message;
    EXPECT_FALSE(EmbeddedContent::Publish(backend, dir.path() / "nowhere"));
    backend.Stop();
    // The folder still holds the mismatched pack, yet the error must say that the service is not
    // running, so that condition is reported ahead of the pack check.
    auto stopped = EmbeddedContent::Publish(backend, content.folder);
    ASSERT_FALSE(stopped);
    EXPECT_NE(stopped.error().message.find("not running"), std::string::npos) << stopped.error().message;
}

}  // namespace
