#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/catalog/LocalFileProvider.h"
#include "engine/catalog/PackFile.h"
#include "engine/catalog/Sha256.h"
#include "engine/catalog/TextAsset.h"
#include "support/TempFolder.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Drains main-thread completions until the handle is done (a stuck load fails rather than hangs).
void WaitFor(const CatalogHandle& h) {
    for (int i = 0; i < 20000 && !h.IsDone(); ++i) {
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MainThreadQueue::Drain();
    ASSERT_TRUE(h.IsDone());
}

// A remote provider over a folder that counts its fetches.
class CountingProvider : public ResourceProvider {
public:
    explicit CountingProvider(fs::path folder) : files_(std::move(folder)) {}
    std::optional<std::string> Fetch(const std::string& location, std::string* error) override {
        ++fetches;
        fetchedUnprepared = fetchedUnprepared || prepared.empty();
        return files_.Fetch(location.substr(location.find("://") + 3), error);
    }
    bool IsRemote() const override { return true; }
    void PrepareFetches(const std::vector<std::string>& locations) override {
        prepared.insert(prepared.end(), locations.begin(), locations.end());
    }
    int fetches = 0;
    std::vector<std::string> prepared;  // every location announced ahead of a batch
    bool fetchedUnprepared = false;

private:
    LocalFileProvider files_;
};

class ContentCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }

    // Writes a catalog with one pack "p" of text assets: address -> (labels, dependencies).
    std::string MakeCatalog(const std::string& packLocation = "packs/p.pack", bool corruptPack = false) {
        PackWriter writer;
        json assets = json::array();
        struct A {
            const char* address;
            std::vector<std::string> labels;
            std::vector<std::string> deps;
        };
        for (const A& a :
             {A{"a", {"x"}, {}}, A{"b", {"x", "y"}, {"a"}}, A{"c", {"y"}, {}}, A{"d", {"z"}, {}}}) {
            writer.Add(std::string(a.address) + ".txt", std::string("text of ") + a.address);
            assets.push_back({{"address", a.address},
                              {"type", "text"},
                              {"labels", a.labels},
                              {"pack", "p"},
                              {"entry", std::string(a.address) + ".txt"},
                              {"dependencies", a.deps}});
        }
        std::string pack = writer.Finish();
        std::string hash = Sha256::HexOf(pack);
        if (corruptPack) pack[pack.size() - 1] ^= 1;
        Write(folder.path() / "packs" / "p.pack", pack);
        json catalog = {
            {"format", 1},
            {"packs",
             json::array(
                 {{{"name", "p"}, {"location", packLocation}, {"size", pack.size()}, {"hash", hash}}})},
            {"assets", assets}};
        Write(folder.path() / "catalog.json", catalog.dump());
        return (folder.path() / "catalog.json").string();
    }

    testsupport::TempFolder folder;
    testsupport::TempFolder cache;
};

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256::HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::HexOf(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    // Fed in uneven pieces, the same digest.
    Sha256 pieces;
    const std::string text(1000, 'a');
    for (size_t at = 0; at < text.size(); at += 37) pieces.Update(std::string_view(text).substr(at, 37));
    EXPECT_EQ(pieces.FinishHex(), Sha256::HexOf(text));
}

TEST_F(ContentCatalogTest, LoadsByLabelsOnceEachAndByAddress) {
    ContentCatalog catalog(cache.path());
    ASSERT_TRUE(catalog.Initialize(MakeCatalog()));
    std::vector<std::string> delivered;
    auto h = catalog.LoadAssets({"x", "y"}, [&](const LoadedAsset& a) { delivered.push_back(a.address); });
    EXPECT_TRUE(delivered.empty());  // completions come on the main thread, later
    WaitFor(h);
    EXPECT_TRUE(h.succeeded());
    EXPECT_EQ(delivered, (std::vector<std::string>{"a", "b", "c"}));

    auto one = catalog.LoadAsset("c");
    WaitFor(one);
    ASSERT_TRUE(one.As<TextAsset>());
    EXPECT_EQ(one.As<TextAsset>()->text, "text of c");
    auto missing = catalog.LoadAsset("nowhere");
    WaitFor(missing);
    EXPECT_FALSE(missing.succeeded());
}

TEST_F(ContentCatalogTest, ClipsAndTextsThroughTheResolverInterface) {
    ContentCatalog catalog(cache.path());
    MakeCatalog();
    ASSERT_TRUE(catalog.Initialize(folder.path().string()));  // a folder holding catalog.json
    bool called = false;
    AssetHandle text = catalog.LoadText("a", [&](const AssetHandle& h) {
        called = true;
        EXPECT_TRUE(h.succeeded());
    });
    AssetHandle notAClip = catalog.LoadClip("a");
    for (int i = 0; i < 20000 && !(text.IsDone() && notAClip.IsDone()); ++i) {
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(called);
    ASSERT_TRUE(text.text());
    EXPECT_EQ(text.text()->text, "text of a");
    EXPECT_EQ(notAClip.status(), AssetStatus::FAILED);
}

TEST_F(ContentCatalogTest, RefusesUnsafeOrTamperedCatalogs) {
    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    std::vector<Case> cases = {
        {"pack outside the folder", [&] { return MakeCatalog("../p.pack"); }},
        {"absolute pack path", [&] { return MakeCatalog("/etc/p.pack"); }},
        {"unknown scheme", [&] { return MakeCatalog("ftp://host/p.pack"); }},
        {"hash file disagrees",
         [&] {
             auto c = MakeCatalog();
             Write(folder.path() / "catalog.hash", std::string(64, '0'));
             return c;
         }},
    };
    for (const auto& c : cases) {
        fs::remove(folder.path() / "catalog.hash");
        ContentCatalog catalog(cache.path());
        EXPECT_FALSE(catalog.Initialize(c.make())) << c.name;
    }
}

TEST_F(ContentCatalogTest, APackThatDoesNotMatchItsHashIsRefused) {
    ContentCatalog catalog(cache.path());
    ASSERT_TRUE(catalog.Initialize(MakeCatalog("packs/p.pack", true)));
    auto h = catalog.LoadAsset("a");
    WaitFor(h);
    EXPECT_FALSE(h.succeeded());
    EXPECT_NE(h.error().find("hash"), std::string::npos);
}

TEST_F(ContentCatalogTest, RemotePacksAreSizedDownloadedOnceAndReusedFromTheCache) {
    auto remote = std::make_shared<CountingProvider>(folder.path());
    MakeCatalog("test://packs/p.pack");
    int64_t packBytes = static_cast<int64_t>(fs::file_size(folder.path() / "packs" / "p.pack"));
    {
        ContentCatalog catalog(cache.path());
        catalog.RegisterProvider("test", remote);
        ASSERT_TRUE(catalog.Initialize((folder.path() / "catalog.json").string()));
        EXPECT_EQ(catalog.GetDownloadSize({"x"}), packBytes);
        EXPECT_EQ(catalog.GetDownloadSize({"nothing"}), 0);
        auto d = catalog.DownloadDependencies({"x"});
        WaitFor(d);
        EXPECT_TRUE(d.succeeded());
        EXPECT_EQ(d.percentComplete(), 1.0f);
        EXPECT_EQ(catalog.GetDownloadSize({"x"}), 0);
        // The batch was announced to the provider before its first fetch.
        EXPECT_EQ(remote->prepared, std::vector<std::string>{"test://packs/p.pack"});
        EXPECT_FALSE(remote->fetchedUnprepared);
        // A pack already in the cache is neither announced nor fetched again.
        WaitFor(catalog.DownloadDependencies({"x"}));
        EXPECT_EQ(remote->prepared.size(), 1u);
    }
    ContentCatalog again(cache.path());
    again.RegisterProvider("test", remote);
    ASSERT_TRUE(again.Initialize((folder.path() / "catalog.json").string()));
    auto h = again.LoadAsset("b");
    WaitFor(h);
    EXPECT_TRUE(h.succeeded());
    EXPECT_EQ(remote->fetches, 1);  // the second run read the pack from the cache
}

TEST_F(ContentCatalogTest, APackFileIsVerifiedOnceButAgainWhenItChanges) {
    ContentCatalog catalog(cache.path());
    ASSERT_TRUE(catalog.Initialize(MakeCatalog()));
    for (const char* address : {"a", "c"}) {
        auto h = catalog.LoadAsset(address);
        WaitFor(h);
        ASSERT_TRUE(h.succeeded()) << h.error();
    }
    // Other bytes of the same length: the pack no longer matches the hash the catalog gives.
    const fs::path pack = folder.path() / "packs" / "p.pack";
    std::string bytes;
    {
        std::ifstream in(pack, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[bytes.size() - 1] ^= 1;
    fs::remove(pack);
    Write(pack, bytes);
    auto h = catalog.LoadAsset("d");
    WaitFor(h);
    EXPECT_FALSE(h.succeeded());
    EXPECT_NE(h.error().find("hash"), std::string::npos) << h.error();
}

TEST_F(ContentCatalogTest, ADamagedCachedPackIsDroppedAndFetchedAgain) {
    auto remote = std::make_shared<CountingProvider>(folder.path());
    MakeCatalog("test://packs/p.pack");
    auto loadB = [&] {
        ContentCatalog catalog(cache.path());
        catalog.RegisterProvider("test", remote);
        EXPECT_TRUE(catalog.Initialize((folder.path() / "catalog.json").string()));
        auto h = catalog.LoadAsset("b");
        WaitFor(h);
        EXPECT_TRUE(h.succeeded()) << h.error();
        ASSERT_TRUE(h.As<TextAsset>());
        EXPECT_EQ(h.As<TextAsset>()->text, "text of b");
    };
    loadB();
    ASSERT_EQ(remote->fetches, 1);
    fs::path cached;
    for (const auto& f : fs::directory_iterator(cache.path() / "packs")) cached = f.path();
    ASSERT_FALSE(cached.empty());
    const auto size = fs::file_size(cached);
    fs::remove(cached);
    Write(cached, std::string(size, 'x'));
    loadB();
    EXPECT_EQ(remote->fetches, 2);
    loadB();
    EXPECT_EQ(remote->fetches, 2);  // the fetched copy replaced the damaged one
}

TEST(PackFileTest, ReadFromMemoryOrByOffsetFromItsFile) {
    PackWriter writer;
    ASSERT_TRUE(writer.Add("one.txt", "first"));
    ASSERT_TRUE(writer.Add("two.bin", std::string("\0\1\2", 3)));
    ASSERT_TRUE(writer.Add("empty", ""));
    const std::string bytes = writer.Finish();
    testsupport::TempFolder folder;
    const fs::path file = folder.path() / "p.pack";
    Write(file, bytes);
    std::string error;
    auto inMemory = PackFile::Parse(std::make_shared<const std::string>(bytes), &error);
    auto onDisk = PackFile::Open(::open(file.c_str(), O_RDONLY | O_CLOEXEC), &error);
    ASSERT_TRUE(inMemory && onDisk) << error;
    for (const auto& pack : {inMemory, onDisk}) {
        EXPECT_EQ(pack->entryCount(), 3u);
        EXPECT_EQ(pack->Read("one.txt"), std::optional<std::string>("first"));
        EXPECT_EQ(pack->Read("two.bin"), std::optional<std::string>(std::string("\0\1\2", 3)));
        EXPECT_EQ(pack->Read("empty"), std::optional<std::string>(""));
        EXPECT_FALSE(pack->Read("three"));
    }
    EXPECT_FALSE(PackFile::Open(-1, &error));
}

TEST(PackFileTest, RefusesEntriesThatEscapeOrOverrun) {
    EXPECT_FALSE(PackFile::IsPlainName("../x"));
    EXPECT_FALSE(PackFile::IsPlainName("a/b"));
    EXPECT_FALSE(PackFile::IsPlainName(".hidden"));
    EXPECT_TRUE(PackFile::IsPlainName("chart_x.json"));
    std::string bad = "RFPACK1\n";
    std::string index = R"({"entries":[{"name":"a","offset":0,"size":99}]})";
    for (int i = 0; i < 4; ++i) bad.push_back(static_cast<char>((index.size() >> (8 * i)) & 0xFF));
    bad += index + "abc";
    std::string error;
    EXPECT_FALSE(PackFile::Parse(std::make_shared<const std::string>(bad), &error));
    // The same refusal when the pack is opened from its file.
    testsupport::TempFolder folder;
    Write(folder.path() / "bad.pack", bad);
    EXPECT_FALSE(PackFile::Open(::open((folder.path() / "bad.pack").c_str(), O_RDONLY | O_CLOEXEC), &error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
    EXPECT_FALSE(LocalFileProvider::IsContainedPath("a/../b"));
    EXPECT_TRUE(LocalFileProvider::IsContainedPath("packs/p.pack"));
}

}  // namespace
