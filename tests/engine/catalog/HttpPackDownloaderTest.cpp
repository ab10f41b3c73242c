// The resumable download against a real local HTTP server: whole files, a connection cut mid-body and
// resumed with Range (in one fetch and across fetches), refused answers and hashes, a server that is
// gone, and a cancel. Nothing half-written is ever returned, and only interrupted downloads keep a
// partial file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/app/Log.h"
#include "engine/catalog/HttpPackDownloader.h"
#include "engine/catalog/Sha256.h"
#include "engine/net/TestHttpServer.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Serves `body` with its hash; the first `cuts` answers break the connection after `cutAt` bytes.
struct FileServer {
    explicit FileServer(std::string content, int cuts = 0, size_t cutAt = 0)
        : body(std::move(content)), remainingCuts(cuts), cutBytes(cutAt) {
        server.SetHandler([this](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Content-SHA256", announced.empty() ? engine::Sha256::HexOf(body) : announced);
            res.set_header("Accept-Ranges", "bytes");
            const bool cut = remainingCuts.fetch_sub(1) > 0;
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                                         size_t end = offset + length;
                                         if (cut) end = std::min(end, cutBytes);
                                         if (offset >= end) return false;  // breaks the connection
                                         return sink.write(body.data() + offset, std::min<size_t>(end - offset, 16384));
                                     });
        });
    }
    std::string Url() const { return server.url() + "/Content/packs/a.pack?expires=1&signature=secret"; }

    std::string body;
    std::string announced;  // the hash sent; empty: the body's
    std::atomic<int> remainingCuts;
    size_t cutBytes;
    testsupport::TestHttpServer server;
};

class HttpPackDownloaderTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
    }
    size_t PartialFiles() const {
        std::error_code ec;
        if (!fs::exists(folder(), ec)) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()));
    }
    fs::path folder() const { return dir.path() / "downloads"; }
    // The attempts the downloader decided to make for `url`: the first and each retry it logged.
    static size_t Attempts(const std::string& url) {
        const std::string retry = "Download of " + engine::HttpPackDownloader::Redacted(url) + ": attempt ";
        size_t retries = 0;
        for (const engine::LogEntry& entry : engine::Log::Captured())
            retries += entry.message.find(retry) != std::string::npos;
        return 1 + retries;
    }
    testsupport::TempFolder dir;
};

TEST_F(HttpPackDownloaderTest, WholeFileArrivesVerifiedAndLeavesNoPartialFile) {
    FileServer file(Bytes(300000));
    engine::HttpPackDownloader downloader(folder());
    std::string error;
    int64_t lastReceived = 0, lastTotal = 0;
    auto bytes = downloader.Fetch({file.Url(), "pack_a", engine::Sha256::HexOf(file.body)}, &error, nullptr,
                                  [&](int64_t received, int64_t total) {
                                      EXPECT_GE(received, lastReceived);
                                      lastReceived = received;
                                      lastTotal = total;
                                  });
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(*bytes, file.body);
    EXPECT_EQ(lastReceived, static_cast<int64_t>(file.body.size()));
    EXPECT_EQ(lastTotal, static_cast<int64_t>(file.body.size()));
    EXPECT_EQ(PartialFiles(), 0u);
}

TEST_F(HttpPackDownloaderTest, CutConnectionResumesWithRangeFromThePartialFile) {
    struct Case {
        const char* what;
        int attemptsPerFetch;
        int fetchesBeforeSuccess;  // failed fetches that keep the partial file
    } cases[] = {{"resumed within one fetch", 3, 0}, {"resumed by the next fetch", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::ClearCaptured();
        testsupport::TempFolder local;
        const size_t cutAt = 100000;
        FileServer file(Bytes(250000), 1, cutAt);
        engine::HttpPackDownloader::Options options;
        options.attempts = c.attemptsPerFetch;
        engine::HttpPackDownloader downloader(local.path(), options);
        std::string error;
        const engine::HttpPackDownloader::Request request{file.Url(), "pack_a", {}};
        for (int i = 0; i < c.fetchesBeforeSuccess; ++i) {
            EXPECT_FALSE(downloader.Fetch(request, &error));
            // What arrived before the cut is kept, under the hash the whole file must have.
            const fs::path partial = local.path() / ("pack_a." + engine::Sha256::HexOf(file.body) + ".partial");
            ASSERT_TRUE(fs::exists(partial));
            EXPECT_EQ(fs::file_size(partial), cutAt);
        }
        auto bytes = downloader.Fetch(request, &error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(*bytes, file.body);
        // One retry within the fetch where it may retry; none where each fetch makes one attempt.
        EXPECT_EQ(Attempts(file.Url()), c.attemptsPerFetch == 1 ? 1u : 2u);
        auto requests = file.server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_FALSE(requests[0].HasHeader("Range"));
        EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(cutAt) + "-");
        EXPECT_TRUE(fs::is_empty(local.path()));
    }
}

TEST_F(HttpPackDownloaderTest, RefusedDownloadsFailAndKeepNothing) {
    struct Case {
        const char* what;
        int status;             // 0: serve the file
        bool wrongAnnounced;    // the server announces a hash the bytes do not have
        bool wrongExpected;     // the caller expects another hash
        size_t attempts;        // answers asked for before giving up
    } cases[] = {
        {"forbidden (expired signature)", 403, false, false, 1},
        {"not found", 404, false, false, 1},
        {"server error, retried", 503, false, false, 3},
        {"bytes do not match the announced hash", 0, true, false, 1},
        {"announced hash is not the expected one", 0, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::ClearCaptured();
        testsupport::TempFolder local;
        FileServer file(Bytes(50000));
        if (c.wrongAnnounced) file.announced = engine::Sha256::HexOf("something else");
        if (c.status != 0) {
            file.server.SetHandler([&c](const httplib::Request&, httplib::Response& res) {
                res.status = c.status;
                res.set_content("no\n", "text/plain");
            });
        }
        engine::HttpPackDownloader downloader(local.path());
        std::string error;
        const std::string expected = c.wrongExpected ? engine::Sha256::HexOf("other") : std::string();
        EXPECT_FALSE(downloader.Fetch({file.Url(), "pack_a", expected}, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("secret"), std::string::npos) << "the signature never shows: " << error;
        EXPECT_EQ(Attempts(file.Url()), c.attempts);
        EXPECT_EQ(file.server.requests().size(), c.attempts) << "each attempt is one request";
        EXPECT_TRUE(fs::is_empty(local.path()));
    }
}

TEST_F(HttpPackDownloaderTest, ServerGoneOrCancelledFailsWithoutHanging) {
    const testsupport::ClosedPort gone;
    const std::string url = gone.url() + "/Content/x";
    engine::HttpPackDownloader::Options options;
    options.connectTimeoutSeconds = 1;
    engine::HttpPackDownloader downloader(folder(), options);
    std::string error;
    EXPECT_FALSE(downloader.Fetch({url, "gone", {}}, &error));
    EXPECT_NE(error.find("connection"), std::string::npos) << error;
    EXPECT_EQ(Attempts(url), 3u) << "a refused connection is retried like a broken one";

    FileServer file(Bytes(400000));
    std::atomic<bool> cancel{false};
    auto bytes = downloader.Fetch({file.Url(), "cancelled", {}}, &error, &cancel,
                                  [&](int64_t received, int64_t) { cancel = received > 0; });
    EXPECT_FALSE(bytes);
    EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
    EXPECT_EQ(PartialFiles(), 0u);
}

TEST_F(HttpPackDownloaderTest, UnsafeRequestsAreRefusedBeforeAnyConnection) {
    FileServer file(Bytes(10));
    engine::HttpPackDownloader downloader(folder());
    const engine::HttpPackDownloader::Request requests[] = {
        {file.Url(), "../escape", {}},
        {file.Url(), "a/b", {}},
        {"file:///etc/passwd", "x", {}},
        {file.Url(), "x", "not-a-hash"},
    };
    for (const auto& r : requests) {
        std::string error;
        EXPECT_FALSE(downloader.Fetch(r, &error)) << r.partialName;
    }
    EXPECT_TRUE(file.server.requests().empty());
    EXPECT_EQ(engine::HttpPackDownloader::Redacted(file.Url()), file.server.url() + "/Content/packs/a.pack");
}

}  // namespace
