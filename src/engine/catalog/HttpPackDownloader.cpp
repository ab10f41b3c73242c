#include "engine/catalog/HttpPackDownloader.h"

#include <httplib.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "engine/app/Log.h"
#include "engine/catalog/HashingFileWriter.h"
#include "engine/catalog/PackCache.h"
#include "engine/catalog/Sha256.h"
#include "engine/net/HttpUrl.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::chrono::microseconds Micros(double seconds) {
    return std::chrono::microseconds(static_cast<int64_t>(std::max(0.001, seconds) * 1e6));
}

// "http(s)://host[:port]" and the rest ("/path?query"), or nothing for another kind of address.
bool SplitUrl(const std::string& url, HttpUrl& origin, std::string& target) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const auto slash = url.find('/', scheme + 3);
    const std::string base = slash == std::string::npos ? url : url.substr(0, slash);
    if (base.find_first_of("?#") != std::string::npos) return false;
    auto parsed = HttpUrl::Parse(base);
    if (!parsed || !parsed->prefix.empty()) return false;
    origin = *parsed;
    target = slash == std::string::npos ? "/" : url.substr(slash);
    if (auto hash = target.find('#'); hash != std::string::npos) target.resize(hash);
    return true;
}

struct Partial {
    fs::path path;
    std::string hash;  // the hash the finished file must have; empty: unknown, never resumed
    int64_t size = 0;
};

fs::path PartialPath(const fs::path& folder, const std::string& name, const std::string& hash) {
    return folder / (hash.empty() ? name + ".partial" : name + "." + hash + ".partial");
}

// The partial file left for `name`, if any; stray ones of the same name are removed.
std::optional<Partial> FindPartial(const fs::path& folder, const std::string& name) {
    std::optional<Partial> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() < name.size() + 9 || file.compare(0, name.size() + 1, name + ".") != 0 ||
            file.compare(file.size() - 8, 8, ".partial") != 0)
            continue;
        std::string middle = file.substr(name.size() + 1, file.size() - name.size() - 9);
        std::error_code sizeError;
        const auto size = fs::file_size(it->path(), sizeError);
        if (found || !PackCache::IsHash(middle) || sizeError) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
            continue;
        }
        found = Partial{it->path(), middle, static_cast<int64_t>(size)};
    }
    if (std::error_code ignored; fs::is_regular_file(PartialPath(folder, name, ""), ignored))
        fs::remove(PartialPath(folder, name, ""), ignored);
    return found;
}

void Remove(const fs::path& path) {
    std::error_code ignored;
    if (!path.empty()) fs::remove(path, ignored);
}

// The first byte of "bytes START-END/TOTAL", or -1.
int64_t RangeStart(const std::string& contentRange) {
    if (contentRange.compare(0, 6, "bytes ") != 0) return -1;
    try {
        return std::stoll(contentRange.substr(6));
    } catch (...) {
        return -1;
    }
}

int64_t RangeTotal(const std::string& contentRange) {
    const auto slash = contentRange.find('/');
    if (slash == std::string::npos) return 0;
    try {
        return std::stoll(contentRange.substr(slash + 1));
    } catch (...) {
        return 0;
    }
}

int64_t ContentLength(const std::string& text) {
    try {
        return text.empty() ? 0 : std::stoll(text);
    } catch (...) {
        return 0;
    }
}

std::string LowerHash(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return PackCache::IsHash(text) ? text : std::string();
}

enum class Outcome { DONE, RETRY, FAIL };

}  // namespace

HttpPackDownloader::HttpPackDownloader(std::filesystem::path partialFolder, Options options)
    : folder_(std::move(partialFolder)), options_(std::move(options)) {}

HttpPackDownloader::~HttpPackDownloader() = default;

std::unique_ptr<httplib::Client> HttpPackDownloader::TakeClient(const std::string& origin,
                                                                bool secure) const {
    {
        std::lock_guard lock(idleMutex_);
        for (auto it = idle_.begin(); it != idle_.end(); ++it)
            if (it->origin == origin) {
                auto client = std::move(it->client);
                idle_.erase(it);
                return client;
            }
    }
    auto client = std::make_unique<httplib::Client>(origin);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_follow_location(false);
    client->set_connection_timeout(Micros(options_.connectTimeoutSeconds));
    client->set_read_timeout(Micros(options_.readTimeoutSeconds));
    client->set_write_timeout(Micros(options_.readTimeoutSeconds));
    if (secure) {
        client->enable_server_certificate_verification(true);
        if (!options_.caCertFile.empty()) {
            client->set_ca_cert_path(options_.caCertFile);
        } else if (X509_STORE* store = X509_STORE_new()) {
            X509_STORE_set_default_paths(store);
            client->set_ca_cert_store(store);
        }
    }
    return client;
}

void HttpPackDownloader::ReturnClient(const std::string& origin,
                                      std::unique_ptr<httplib::Client> client) const {
    constexpr size_t MAX_IDLE = 4;  // as many as downloads run at once
    std::lock_guard lock(idleMutex_);
    if (idle_.size() < MAX_IDLE) idle_.push_back({origin, std::move(client)});
}

void HttpPackDownloader::CloseIdleConnections() const {
    std::vector<Idle> closing;
    {
        std::lock_guard lock(idleMutex_);
        closing.swap(idle_);
    }
}

std::string HttpPackDownloader::Redacted(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

bool HttpPackDownloader::IsPlainPartialName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

std::optional<std::string> HttpPackDownloader::Fetch(const Request& request, std::string* error,
                                                     const std::atomic<bool>* cancel,
                                                     const Progress& progress) const {
    std::string body;
    if (!Run(request, &body, {}, error, cancel, progress)) return std::nullopt;
    return body;
}

bool HttpPackDownloader::FetchToFile(const Request& request, const std::filesystem::path& destination,
                                     std::string* error, const std::atomic<bool>* cancel,
                                     const Progress& progress) const {
    if (destination.empty()) {
        if (error) *error = "download of " + Redacted(request.url) + " failed: no destination";
        return false;
    }
    return Run(request, nullptr, destination, error, cancel, progress);
}

bool HttpPackDownloader::Run(const Request& request, std::string* keptBody,
                             const std::filesystem::path& destination, std::string* error,
                             const std::atomic<bool>* cancel, const Progress& progress) const {
    std::string why;
    const std::string shown = Redacted(request.url);
    auto fail = [&](const std::string& reason) {
        why = "download of " + shown + " failed: " + reason;
        if (error) *error = why;
        return false;
    };
    HttpUrl origin;
    std::string target;
    if (!SplitUrl(request.url, origin, target)) return fail("not an http:// or https:// address");
    if (!IsPlainPartialName(request.partialName)) return fail("the partial file's name is not plain");
    const std::string expected = LowerHash(request.expectedHash);
    if (!request.expectedHash.empty() && expected.empty()) return fail("the expected hash is not a SHA-256");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return fail("cannot create " + folder_.string());

    std::string lastError = "no attempt was made";
    const int attempts = std::max(1, options_.attempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (cancel && cancel->load()) return fail("cancelled");
        // Each retry is logged with its reason: what the downloader decided, whatever the network did.
        if (attempt > 0)
            Log::Info("Download of " + shown + ": attempt " + std::to_string(attempt + 1) + " of " +
                      std::to_string(attempts) + " after: " + lastError);
        std::optional<Partial> partial = FindPartial(folder_, request.partialName);
        if (partial && !expected.empty() && partial->hash != expected) {
            Remove(partial->path);
            partial.reset();
        }
        std::unique_ptr<httplib::Client> client = TakeClient(origin.Origin(), origin.secure());
        httplib::Headers headers;
        const int64_t resumeAt = partial && partial->size > 0 ? partial->size : 0;
        if (resumeAt > 0) headers.emplace("Range", "bytes=" + std::to_string(resumeAt) + "-");

        // Decided when the answer's head arrives: where the bytes go and what they must hash to.
        HashingFileWriter out;
        fs::path writing;
        std::string mustHash = expected;
        int64_t received = 0, total = 0;
        Outcome headOutcome = Outcome::DONE;
        std::string headError;
        bool cancelled = false, writeFailed = false;
        // The bytes are hashed as they go to the partial file and, for Fetch, kept in memory as well,
        // so a finished download is never read back from disk.
        std::string discarded;
        std::string& body = keptBody ? *keptBody : discarded;
        body.clear();
        auto onHead = [&](const httplib::Response& res) -> bool {
            const std::string announced = LowerHash(res.get_header_value("X-Content-SHA256"));
            if (!expected.empty() && !announced.empty() && announced != expected) {
                headOutcome = Outcome::FAIL;
                headError = "the server's copy does not match its hash; refused";
                return false;
            }
            if (mustHash.empty()) mustHash = announced;
            if (res.status == 206 && resumeAt > 0) {
                // Resume only the same file from where the partial one stops.
                if (RangeStart(res.get_header_value("Content-Range")) != resumeAt ||
                    mustHash != partial->hash) {
                    Remove(partial->path);
                    headOutcome = Outcome::RETRY;
                    headError = "the server's file changed while resuming";
                    return false;
                }
                writing = partial->path;
                // What the partial file holds counts towards the hash (and the body) first.
                int64_t readBack = 0;
                {
                    std::ifstream kept(writing, std::ios::binary);
                    std::vector<char> chunk(1 << 20);
                    while (kept && readBack < resumeAt) {
                        kept.read(chunk.data(),
                                  static_cast<std::streamsize>(std::min<int64_t>(
                                      static_cast<int64_t>(chunk.size()), resumeAt - readBack)));
                        const auto got = kept.gcount();
                        if (got <= 0) break;
                        out.HashOnly(chunk.data(), static_cast<size_t>(got));
                        if (keptBody) body.append(chunk.data(), static_cast<size_t>(got));
                        readBack += got;
                    }
                }
                if (readBack != resumeAt) {
                    Remove(writing);
                    headOutcome = Outcome::RETRY;
                    headError = "the partial file could not be read back";
                    return false;
                }
                out.Open(writing, true);
                received = resumeAt;
                total = RangeTotal(res.get_header_value("Content-Range"));
            } else if (res.status == 200) {
                if (partial) Remove(partial->path);
                writing = PartialPath(folder_, request.partialName, mustHash);
                out.Open(writing, false);
                total = ContentLength(res.get_header_value("Content-Length"));
                body.clear();
                if (keptBody && total > 0 && total <= options_.maxBytes)
                    body.reserve(static_cast<size_t>(total));
            } else if (res.status == 416 && partial) {
                Remove(partial->path);  // the partial file is no prefix of the server's
                headOutcome = Outcome::RETRY;
                headError = "the server refused the resumed range";
                return false;
            } else {
                headOutcome = res.status >= 500 ? Outcome::RETRY : Outcome::FAIL;
                headError = "the server answered " + std::to_string(res.status);
                return false;
            }
            if (total > options_.maxBytes) {
                headOutcome = Outcome::FAIL;
                headError = "the file is larger than " + std::to_string(options_.maxBytes) + " bytes";
                return false;
            }
            if (!out.IsOpen()) {
                headOutcome = Outcome::FAIL;
                headError = "cannot write " + writing.string();
                return false;
            }
            if (progress) progress(received, total);
            return true;
        };
        auto onBody = [&](const char* data, size_t length) -> bool {
            if (cancel && cancel->load()) {
                cancelled = true;
                return false;
            }
            received += static_cast<int64_t>(length);
            if (received > options_.maxBytes) {
                writeFailed = true;
                return false;
            }
            if (!out.Write(data, length)) {
                writeFailed = true;
                return false;
            }
            if (keptBody) body.append(data, length);
            if (progress) progress(received, total);
            return true;
        };
        httplib::Result result = client->Get(target.c_str(), headers, onHead, onBody);
        const bool whole = result && (result->status == 200 || result->status == 206);
        if (out.IsOpen() && !out.Finish()) writeFailed = !cancelled;
        // A connection that carried a whole answer stays open for the next download.
        if (whole && headOutcome == Outcome::DONE && !cancelled && !writeFailed)
            ReturnClient(origin.Origin(), std::move(client));

        if (cancelled) {
            Remove(writing);
            return fail("cancelled");
        }
        if (writeFailed) {
            Remove(writing);
            return fail("the file could not be kept in " + folder_.string());
        }
        if (headOutcome == Outcome::FAIL) {
            Remove(writing);
            return fail(headError);
        }
        if (headOutcome == Outcome::RETRY) {
            lastError = headError;
            continue;
        }
        if (!whole) {
            // A broken connection keeps what arrived: the next attempt asks for the rest.
            lastError = result ? "the server answered " + std::to_string(result->status)
                               : "the connection failed (" + httplib::to_string(result.error()) + ")";
            Log::Warning("Download of " + shown + " interrupted after " + std::to_string(received) +
                         " bytes: " + lastError);
            continue;
        }
        if (total > 0 && received != total) {
            Remove(writing);
            lastError = "the file arrived incomplete";
            continue;
        }
        const bool check = !expected.empty() || options_.verifyAnnouncedHash;
        if (check && !mustHash.empty() && out.FinishHex() != mustHash) {
            Remove(writing);
            // A resumed download that does not match may have joined two versions: start afresh once.
            lastError = "the file does not match its hash; refused";
            if (resumeAt > 0) continue;
            return fail(lastError);
        }
        if (destination.empty()) {
            Remove(writing);
            return true;
        }
        // Adopted where it belongs: the partial file becomes the finished one, without a second write.
        fs::create_directories(destination.parent_path(), ec);
        fs::rename(writing, destination, ec);
        if (ec) {
            Remove(writing);
            return fail("cannot keep the file as " + destination.string());
        }
        return true;
    }
    return fail(lastError);
}

}  // namespace engine
