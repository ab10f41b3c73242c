#include "engine/catalog/ContentCatalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/OggVorbisClip.h"
#include "engine/catalog/LocalFileProvider.h"
#include "engine/catalog/PackFile.h"
#include "engine/catalog/Sha256.h"
#include "engine/catalog/TextAsset.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

struct ContentCatalog::Index {
    std::vector<Entry> entries;
    std::map<std::string, size_t> byAddress;
    std::map<std::string, Pack> packs;
};

namespace {

constexpr int MAX_DEPENDENCY_DEPTH = 16;
// Packs downloaded at the same time by DownloadDependencies, each over its own kept-alive connection.
constexpr size_t CONCURRENT_DOWNLOADS = 4;

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string SchemeOf(const std::string& location) {
    auto at = location.find("://");
    return at == std::string::npos ? std::string() : location.substr(0, at);
}

// Width and height from a PNG's header; false when the bytes are not a PNG.
bool PngSize(const std::string& bytes, int& width, int& height) {
    static const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, SIGNATURE) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    auto u32 = [&](size_t at) {
        return static_cast<int>(
            static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    };
    width = u32(16);
    height = u32(20);
    return width > 0 && height > 0;
}

class DoneContext : public ContentCatalog::FactoryContext {
public:
    explicit DoneContext(const std::map<std::string, LoadedAssetRef>& done) : done_(done) {}
    LoadedAssetRef Dependency(const std::string& address) const override {
        auto it = done_.find(address);
        return it == done_.end() ? nullptr : it->second;
    }

private:
    const std::map<std::string, LoadedAssetRef>& done_;
};

// A catalog comes from outside: a field of an unexpected JSON type (a "format" that is a list, a size
// that is text) refuses the catalog like any other fault, and never escapes as an exception.
bool RefuseMistypedCatalog(const std::string& location, const json::exception& e, std::string* error) {
    const std::string why =
        "Content catalog '" + location + "' refused: a field has the wrong type (" + e.what() + ")";
    Log::Error(why);
    if (error) *error = why;
    return false;
}

}  // namespace

ContentCatalog::ContentCatalog(fs::path cacheFolder)
    : cache_(!cacheFolder.empty()                ? cacheFolder
             : !Application::cachePath().empty() ? Application::cachePath()
                                                 : fs::temp_directory_path() / "riffline-cache") {
    // Long music streams from its compressed bytes (a few MB) instead of tens of MB of decoded sound;
    // short sounds are decoded whole.
    RegisterFactory<AudioClip>("clip", [](const LoadedAsset& a, const FactoryContext&, std::string* error) {
        auto clip =
            OggVorbisClip::FromMemory(a.address, std::vector<unsigned char>(a.bytes.begin(), a.bytes.end()));
        if (!clip) *error = "not Ogg Vorbis audio";
        return clip;
    });
    RegisterFactory<TextAsset>("text", [](const LoadedAsset& a, const FactoryContext&, std::string*) {
        return std::make_shared<const TextAsset>(TextAsset{a.address, a.bytes});
    });
    // Pictures are kept as files named by their hash: the renderer loads textures from files.
    fs::path sprites = cache_.folder() / "sprites";
    RegisterFactory<Sprite>("sprite",
                            [sprites](const LoadedAsset& a, const FactoryContext&,
                                      std::string* error) -> std::shared_ptr<const Sprite> {
                                auto sprite = std::make_shared<Sprite>();
                                if (!PngSize(a.bytes, sprite->widthPixels, sprite->heightPixels)) {
                                    *error = "not a PNG picture";
                                    return nullptr;
                                }
                                fs::path file = sprites / (Sha256::HexOf(a.bytes) + ".png");
                                std::error_code ec;
                                if (!fs::exists(file, ec)) {
                                    fs::create_directories(sprites, ec);
                                    fs::path temporary = file;
                                    temporary += ".partial";
                                    std::ofstream(temporary, std::ios::binary)
                                        .write(a.bytes.data(), static_cast<std::streamsize>(a.bytes.size()));
                                    fs::rename(temporary, file, ec);
                                    if (ec) {
                                        *error = "cannot keep the picture in " + sprites.string();
                                        return nullptr;
                                    }
                                }
                                sprite->texture = file.string();
                                return sprite;
                            });
    worker_ = std::thread([this] { WorkerLoop(); });
}

ContentCatalog::~ContentCatalog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void ContentCatalog::RegisterProvider(const std::string& scheme, std::shared_ptr<ResourceProvider> provider) {
    std::lock_guard lock(mutex_);
    providers_[scheme] = std::move(provider);
}

void ContentCatalog::RegisterFactory(const std::string& type, std::type_index objectType, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_.insert_or_assign(type, std::make_pair(objectType, std::move(factory)));
}

bool ContentCatalog::Initialize(const std::string& location, std::string* error) {
    try {
        return ReadCatalog(location, true, error);
    } catch (const json::exception& e) {
        return RefuseMistypedCatalog(location, e, error);
    }
}

bool ContentCatalog::AddCatalog(const std::string& location, std::string* error) {
    try {
        return ReadCatalog(location, false, error);
    } catch (const json::exception& e) {
        return RefuseMistypedCatalog(location, e, error);
    }
}

bool ContentCatalog::isInitialized() const {
    return index() != nullptr;
}

std::shared_ptr<const ContentCatalog::Index> ContentCatalog::index() const {
    std::lock_guard lock(mutex_);
    return index_;
}

bool ContentCatalog::ReadCatalog(const std::string& location, bool replace, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& reason) {
        why = "Content catalog '" + location + "' refused: " + reason;
        Log::Error(why);
        if (error) *error = why;
        return false;
    };
    // Where the catalog comes from decides where its relative pack locations are read from.
    std::shared_ptr<ResourceProvider> provider, packProvider;
    std::string catalogLocation = location, hashLocation, packPrefix;
    const std::string scheme = SchemeOf(location);
    if (!scheme.empty()) {
        std::lock_guard lock(mutex_);
        auto it = providers_.find(scheme);
        if (it == providers_.end()) return fail("no provider for locations '" + scheme + "://'");
        provider = packProvider = it->second;
        auto slash = location.rfind('/');
        packPrefix = location.substr(0, slash + 1);
        hashLocation = location.size() > 5 && location.compare(location.size() - 5, 5, ".json") == 0
                           ? location.substr(0, location.size() - 5) + ".hash"
                           : "";
    } else {
        fs::path path = location;
        std::error_code ec;
        if (fs::is_directory(path, ec)) path /= "catalog.json";
        catalogLocation = path.string();
        hashLocation = fs::path(path).replace_extension(".hash").string();
        provider = std::make_shared<LocalFileProvider>();
        packProvider = std::make_shared<LocalFileProvider>(path.parent_path());
    }
    auto bytes = provider->Fetch(catalogLocation, &why);
    if (!bytes) return fail(why);
    if (!hashLocation.empty()) {
        std::string ignored;
        if (auto hash = provider->Fetch(hashLocation, &ignored); hash && Trim(*hash) != Sha256::HexOf(*bytes))
            return fail("it does not match its hash file");
    }
    json j = json::parse(*bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("format", 0) != 1 || !j.contains("packs") ||
        !j["packs"].is_array() || !j.contains("assets") || !j["assets"].is_array())
        return fail("not a catalog of a known format");

    auto merged = std::make_shared<Index>();
    if (!replace)
        if (auto old = index()) *merged = *old;
    std::set<std::string> ownPacks;
    for (const json& p : j["packs"]) {
        if (!p.is_object() || !p.value("name", json()).is_string() ||
            !p.value("location", json()).is_string() || !p.value("hash", json()).is_string() ||
            !p.value("size", json()).is_number_integer())
            return fail("a pack is malformed");
        Pack pack;
        pack.name = p["name"];
        pack.location = p["location"];
        pack.hash = p["hash"];
        pack.size = p["size"];
        if (!PackFile::IsPlainName(pack.name))
            return fail("pack name '" + pack.name + "' is not a plain name");
        if (!PackCache::IsHash(pack.hash)) return fail("pack " + pack.name + " has no valid hash");
        if (pack.size < 0) return fail("pack " + pack.name + " has a negative size");
        if (const std::string packScheme = SchemeOf(pack.location); !packScheme.empty()) {
            std::lock_guard lock(mutex_);
            auto it = providers_.find(packScheme);
            if (it == providers_.end()) return fail("no provider for the location of pack " + pack.name);
            pack.provider = it->second;
            pack.fetchLocation = pack.location;
        } else {
            // A relative location must stay inside the catalog's folder.
            if (!LocalFileProvider::IsContainedPath(pack.location))
                return fail("the location of pack " + pack.name + " reaches outside the catalog's folder");
            pack.provider = packProvider;
            pack.fetchLocation = packPrefix + pack.location;
        }
        if (merged->packs.count(pack.name)) return fail("pack " + pack.name + " is already in the catalog");
        ownPacks.insert(pack.name);
        merged->packs[pack.name] = pack;
    }
    for (const json& a : j["assets"]) {
        if (!a.is_object() || !a.value("address", json()).is_string() ||
            !a.value("type", json()).is_string() || !a.value("pack", json()).is_string() ||
            !a.value("entry", json()).is_string())
            return fail("an asset is malformed");
        Entry e;
        e.address = a["address"];
        e.type = a["type"];
        e.pack = a["pack"];
        e.entry = a["entry"];
        for (const json& l : a.value("labels", json::array()))
            if (l.is_string()) e.labels.push_back(l);
        for (const json& d : a.value("dependencies", json::array()))
            if (d.is_string()) e.dependencies.push_back(d);
        if (e.address.empty()) return fail("an asset has an empty address");
        if (!ownPacks.count(e.pack))
            return fail("asset " + e.address + " names a pack the catalog does not list");
        if (!PackFile::IsPlainName(e.entry)) return fail("asset " + e.address + " has an unsafe entry name");
        if (merged->byAddress.count(e.address))
            return fail("address " + e.address + " is already in the catalog");
        merged->byAddress[e.address] = merged->entries.size();
        merged->entries.push_back(std::move(e));
    }
    {
        std::lock_guard lock(mutex_);
        index_ = std::move(merged);
    }
    Log::Info("Content catalog loaded: " + catalogLocation);
    return true;
}

const ContentCatalog::Entry* ContentCatalog::FindEntry(const std::string& address) const {
    auto i = index();
    if (!i) return nullptr;
    auto it = i->byAddress.find(address);
    // Entries of an index never move, and an index lives while the catalog holds it or a load uses it.
    return it == i->byAddress.end() ? nullptr : &i->entries[it->second];
}

std::vector<std::string> ContentCatalog::AddressesWithLabels(const std::vector<std::string>& labels) const {
    std::vector<std::string> out;
    auto i = index();
    if (!i) return out;
    for (const Entry& e : i->entries)
        for (const std::string& l : e.labels)
            if (std::find(labels.begin(), labels.end(), l) != labels.end()) {
                out.push_back(e.address);
                break;
            }
    return out;
}

void ContentCatalog::Submit(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ContentCatalog::WorkerLoop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        // Packs stay open only while a job needs them; assets keep copies of what they need of them.
        openPacks_.clear();
        // No connection stays open past the job that fetched through it.
        std::vector<std::shared_ptr<ResourceProvider>> providers;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [scheme, provider] : providers_) providers.push_back(provider);
        }
        for (const auto& provider : providers) provider->CloseIdleConnections();
        for (auto it = liveAssets_.begin(); it != liveAssets_.end();)
            it = it->second.expired() ? liveAssets_.erase(it) : std::next(it);
    }
}

namespace {

// Hashes a whole open file in large positioned reads; empty when it cannot be read.
std::string HashOfFile(int file, uint64_t size) {
    constexpr size_t CHUNK = 1 << 20;
    std::vector<char> buffer(CHUNK);
    Sha256 hash;
    uint64_t offset = 0;
    while (offset < size) {
        const ssize_t got = ::pread(file, buffer.data(), CHUNK, static_cast<off_t>(offset));
        if (got <= 0) return "";
        hash.Update(buffer.data(), static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    return hash.FinishHex();
}

}  // namespace

std::shared_ptr<const PackFile> ContentCatalog::OpenPackFile(const Pack& pack, const fs::path& file,
                                                             bool fromCache, std::string* error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const FileStamp stamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                          static_cast<uint64_t>(info.st_size),
                          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    // Nothing of a pack is used before its bytes match the hash the catalog gives; the check is made on
    // the descriptor the entries are then read through.
    auto known = verifiedFiles_.find(pack.hash);
    if (known == verifiedFiles_.end() || !(known->second == stamp)) {
        if (HashOfFile(fd, stamp.size) != pack.hash) {
            ::close(fd);
            verifiedFiles_.erase(pack.hash);
            if (fromCache) {
                cache_.Remove(pack.hash);  // a damaged cached copy counts as absent and is fetched again
                return nullptr;
            }
            *error = "pack " + pack.name + " does not match its hash; refused";
            return nullptr;
        }
        verifiedFiles_[pack.hash] = stamp;
    }
    auto parsed = PackFile::Open(fd, error);
    if (!parsed) *error = "pack " + pack.name + ": " + *error;
    return parsed;
}

std::shared_ptr<const PackFile> ContentCatalog::OpenPack(const Pack& pack, std::string* error) {
    if (auto it = openPacks_.find(pack.hash); it != openPacks_.end()) return it->second;
    const bool remote = pack.provider->IsRemote();
    std::shared_ptr<const PackFile> parsed;
    std::string refused;  // set when the file is there but cannot be used; absent files fall back to a fetch
    if (remote && cache_.Contains(pack.hash)) {
        parsed = OpenPackFile(pack, cache_.FileOf(pack.hash), true, &refused);
    } else if (!remote) {
        if (auto file = pack.provider->LocalFile(pack.fetchLocation))
            parsed = OpenPackFile(pack, *file, false, &refused);
    }
    if (!parsed && !refused.empty()) {
        *error = refused;
        return nullptr;
    }
    if (!parsed && remote && !cache_.folder().empty()) {
        // Downloaded straight into the cache (verified as it arrives), then read by offset from there.
        if (!pack.provider->FetchToFile(pack.fetchLocation, cache_.FileOf(pack.hash), pack.hash, error))
            return nullptr;
        parsed = OpenPackFile(pack, cache_.FileOf(pack.hash), true, &refused);
        if (!parsed) {
            *error = refused.empty() ? "pack " + pack.name + " cannot be read from the cache" : refused;
            return nullptr;
        }
    }
    if (!parsed) {
        std::optional<std::string> bytes = pack.provider->Fetch(pack.fetchLocation, error);
        if (!bytes) return nullptr;
        if (Sha256::HexOf(*bytes) != pack.hash) {
            *error = "pack " + pack.name + " does not match its hash; refused";
            return nullptr;
        }
        if (remote) cache_.Store(pack.hash, *bytes);
        parsed = PackFile::Parse(std::make_shared<const std::string>(std::move(*bytes)), error);
        if (!parsed) {
            *error = "pack " + pack.name + ": " + *error;
            return nullptr;
        }
    }
    openPacks_[pack.hash] = parsed;
    return parsed;
}

LoadedAssetRef ContentCatalog::LoadOnWorker(const Index& index, const std::string& address,
                                            std::map<std::string, LoadedAssetRef>& done, int depth,
                                            std::string* error) {
    if (auto it = done.find(address); it != done.end()) return it->second;
    if (auto live = liveAssets_[address].lock()) return done[address] = live;
    if (depth > MAX_DEPENDENCY_DEPTH) {
        *error = "the dependencies of " + address + " run in a circle";
        return nullptr;
    }
    auto found = index.byAddress.find(address);
    if (found == index.byAddress.end()) {
        *error = "no asset at the address " + address;
        return nullptr;
    }
    const Entry& entry = index.entries[found->second];
    for (const std::string& d : entry.dependencies) {
        if (!LoadOnWorker(index, d, done, depth + 1, error)) {
            *error = address + ": " + *error;
            return nullptr;
        }
    }
    auto pack = OpenPack(index.packs.at(entry.pack), error);
    if (!pack) return nullptr;
    auto bytes = pack->Read(entry.entry);
    if (!bytes) {
        *error = "pack " + entry.pack + " has no entry " + entry.entry;
        return nullptr;
    }
    auto asset = std::make_shared<LoadedAsset>();
    asset->address = entry.address;
    asset->type = entry.type;
    asset->labels = entry.labels;
    asset->bytes = std::move(*bytes);
    std::pair<std::type_index, Factory> factory{std::type_index(typeid(void)), nullptr};
    {
        std::lock_guard lock(mutex_);
        if (auto it = factories_.find(entry.type); it != factories_.end()) factory = it->second;
    }
    if (factory.second) {
        DoneContext context(done);
        std::string why;
        asset->object = factory.second(*asset, context, &why);
        if (!asset->object) {
            *error = address + ": " + (why.empty() ? "cannot be made into a " + entry.type : why);
            return nullptr;
        }
        asset->objectType = factory.first;
    }
    // A clip keeps its sound (decoded, or the compressed bytes it streams from) in the clip itself.
    if (entry.type == "clip") std::string().swap(asset->bytes);
    liveAssets_[address] = asset;
    return done[address] = asset;
}

CatalogHandle ContentCatalog::LoadAsset(const std::string& address, HandleCallback onComplete) {
    auto state = std::make_shared<CatalogHandle::State>();
    auto current = index();
    Submit([this, state, current, address, onComplete = std::move(onComplete)] {
        std::string error = "the content catalog is not initialized";
        LoadedAssetRef asset;
        if (current) {
            std::map<std::string, LoadedAssetRef> done;
            asset = LoadOnWorker(*current, address, done, 0, &error);
        }
        state->percentComplete = 1;
        MainThreadQueue::Post([state, asset, error, onComplete] {
            if (state->released) return;
            if (asset) state->assets.push_back(asset);
            state->status = asset ? AssetStatus::SUCCEEDED : AssetStatus::FAILED;
            if (!asset) state->error = error;
            if (onComplete) onComplete(CatalogHandle(state));
        });
    });
    return CatalogHandle(state);
}

CatalogHandle ContentCatalog::LoadAssets(const std::vector<std::string>& labels, AssetCallback onAsset,
                                         HandleCallback onComplete) {
    auto state = std::make_shared<CatalogHandle::State>();
    auto current = index();
    std::vector<std::string> addresses = AddressesWithLabels(labels);
    Submit(
        [this, state, current, addresses, onAsset = std::move(onAsset), onComplete = std::move(onComplete)] {
            std::string error;
            if (!current) error = "the content catalog is not initialized";
            std::map<std::string, LoadedAssetRef> done;
            for (size_t i = 0; current && i < addresses.size() && !state->released; ++i) {
                auto asset = LoadOnWorker(*current, addresses[i], done, 0, &error);
                if (!asset) break;
                state->percentComplete = static_cast<float>(i + 1) / addresses.size();
                MainThreadQueue::Post([state, asset, onAsset] {
                    if (state->released) return;
                    state->assets.push_back(asset);
                    if (onAsset) onAsset(*asset);
                });
            }
            MainThreadQueue::Post([state, error, onComplete] {
                if (state->released) return;
                state->status = error.empty() ? AssetStatus::SUCCEEDED : AssetStatus::FAILED;
                state->error = error;
                if (!error.empty()) Log::Error("Content load failed: " + error);
                if (onComplete) onComplete(CatalogHandle(state));
            });
        });
    return CatalogHandle(state);
}

namespace {

// The packs the assets of the labels (and their dependencies) live in, each once.
template <class IndexT>
std::vector<std::string> PacksFor(const IndexT& index, const std::vector<std::string>& addresses) {
    std::vector<std::string> packs;
    std::set<std::string> seen;
    std::vector<std::string> todo(addresses.rbegin(), addresses.rend());
    while (!todo.empty()) {
        std::string a = todo.back();
        todo.pop_back();
        if (!seen.insert(a).second) continue;
        auto it = index.byAddress.find(a);
        if (it == index.byAddress.end()) continue;
        const auto& e = index.entries[it->second];
        if (std::find(packs.begin(), packs.end(), e.pack) == packs.end()) packs.push_back(e.pack);
        for (const auto& d : e.dependencies) todo.push_back(d);
    }
    return packs;
}

}  // namespace

int64_t ContentCatalog::GetDownloadSize(const std::vector<std::string>& labels) const {
    auto current = index();
    if (!current) return 0;
    int64_t total = 0;
    for (const std::string& name : PacksFor(*current, AddressesWithLabels(labels))) {
        const Pack& p = current->packs.at(name);
        if (p.provider->IsRemote() && !cache_.Contains(p.hash)) total += p.size;
    }
    return total;
}

CatalogHandle ContentCatalog::DownloadDependencies(const std::vector<std::string>& labels,
                                                   HandleCallback onComplete) {
    auto state = std::make_shared<CatalogHandle::State>();
    auto current = index();
    std::vector<std::string> packs =
        current ? PacksFor(*current, AddressesWithLabels(labels)) : std::vector<std::string>{};
    Submit([this, state, current, packs, onComplete = std::move(onComplete)] {
        std::string error = current ? "" : "the content catalog is not initialized";
        if (current) error = FetchPacks(*current, packs, *state);
        state->percentComplete = 1;
        MainThreadQueue::Post([state, error, onComplete] {
            if (state->released) return;
            state->status = error.empty() ? AssetStatus::SUCCEEDED : AssetStatus::FAILED;
            state->error = error;
            if (!error.empty()) Log::Error("Content download failed: " + error);
            if (onComplete) onComplete(CatalogHandle(state));
        });
    });
    return CatalogHandle(state);
}

namespace {

// Tells each provider every location of the batch it will fetch, so it can make them ready ahead.
void PrepareFetches(const std::vector<const ContentCatalog::Pack*>& packs) {
    std::map<ResourceProvider*, std::vector<std::string>> byProvider;
    for (const ContentCatalog::Pack* p : packs) byProvider[p->provider.get()].push_back(p->fetchLocation);
    for (auto& [provider, locations] : byProvider) provider->PrepareFetches(locations);
}

}  // namespace

std::string ContentCatalog::FetchPacks(const Index& index, const std::vector<std::string>& packs,
                                       CatalogHandle::State& state) {
    // A few packs at a time: each download hashes and writes what it receives, and meanwhile the others
    // receive. The largest go first, so that the last lane to finish is not left alone with a large one.
    std::vector<const Pack*> missing;
    for (const std::string& name : packs) {
        const Pack& p = index.packs.at(name);
        if (p.provider->IsRemote() && !cache_.Contains(p.hash)) missing.push_back(&p);
    }
    std::stable_sort(missing.begin(), missing.end(), [](const Pack* a, const Pack* b) { return a->size > b->size; });
    PrepareFetches(missing);
    const size_t already = packs.size() - missing.size();
    std::atomic<size_t> next{0}, done{0};
    std::mutex errorMutex;
    std::string error;
    auto lane = [&] {
        for (size_t i = next++; i < missing.size(); i = next++) {
            {
                std::lock_guard lock(errorMutex);
                if (!error.empty()) return;
            }
            const Pack& p = *missing[i];
            std::string why;
            if (!p.provider->FetchToFile(p.fetchLocation, cache_.FileOf(p.hash), p.hash, &why)) {
                std::lock_guard lock(errorMutex);
                if (error.empty()) error = why.empty() ? "pack " + p.name + " could not be fetched" : why;
                return;
            }
            state.percentComplete = static_cast<float>(already + ++done) / static_cast<float>(packs.size());
        }
    };
    std::vector<std::thread> lanes;
    const size_t count = std::min(missing.size(), CONCURRENT_DOWNLOADS);
    for (size_t i = 1; i < count; ++i) lanes.emplace_back(lane);
    lane();
    for (std::thread& t : lanes) t.join();
    return error;
}

AssetHandle ContentCatalog::ResolveAs(const std::string& address, bool clip, Completion onComplete) {
    auto state = std::make_shared<AssetHandle::State>();
    state->address = address;
    LoadAsset(address, [state, clip, onComplete = std::move(onComplete)](const CatalogHandle& h) {
        if (state->released) return;
        if (h.succeeded()) {
            if (clip)
                state->clip = h.As<AudioClip>();
            else
                state->text = h.As<TextAsset>();
        }
        bool found = clip ? state->clip != nullptr : state->text != nullptr;
        state->status = found ? AssetStatus::SUCCEEDED : AssetStatus::FAILED;
        if (!found) {
            state->error =
                h.succeeded() ? std::string("the asset is not a ") + (clip ? "clip" : "text") : h.error();
            Log::Warning(std::string(clip ? "Sound" : "Text") + " '" + state->address +
                         "' couldn't be loaded: " + state->error);
        }
        if (onComplete) onComplete(AssetHandle(state));
    });
    return AssetHandle(state);
}

AssetHandle ContentCatalog::LoadClip(const std::string& address, Completion onComplete) {
    return ResolveAs(address, true, std::move(onComplete));
}

AssetHandle ContentCatalog::LoadText(const std::string& address, Completion onComplete) {
    return ResolveAs(address, false, std::move(onComplete));
}

}  // namespace engine
