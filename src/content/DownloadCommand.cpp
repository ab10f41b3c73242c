#include "content/DownloadCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "content/PlayFabStorageProviders.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/ContentCatalog.h"

int RunContentDownload(engine::ContentCatalog& catalog, const std::vector<std::string>& labels, std::ostream& out) {
    if (!catalog.isInitialized()) {
        out << "Content download: the content catalog could not be read" << std::endl;
        return 1;
    }
    const int64_t size = catalog.GetDownloadSize(labels);
    out << "Content download: " << size << " bytes to fetch" << std::endl;
    if (size == 0) {
        out << "Content download: everything is already on this device" << std::endl;
        return 0;
    }
    bool done = false;
    engine::CatalogHandle finished;
    engine::CatalogHandle operation = catalog.DownloadDependencies(labels, [&](const engine::CatalogHandle& h) {
        finished = h;
        done = true;
    });
    int shown = -1;
    auto show = [&](float fraction) {
        const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0f, 1.0f) * 100.0f));
        if (percent <= shown) return;
        out << "Downloading content: " << percent << " %" << std::endl;
        shown = percent;
    };
    show(0);
    while (!done) {
        show(operation.percentComplete());
        if (engine::MainThreadQueue::Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!finished.succeeded()) {
        out << "Content download failed: " << finished.error() << std::endl;
        return 1;
    }
    show(1);
    out << "Content download complete" << std::endl;
    return 0;
}

int RunContentDownload(const std::string& catalogLocation, const std::filesystem::path& cacheFolder, std::ostream& out) {
    engine::ContentCatalog catalog(cacheFolder);
    auto providers = PlayFabStorageProviders::Register(catalog);
    std::string error;
    int code = 1;
    if (catalog.Initialize(catalogLocation, &error)) {
        code = RunContentDownload(catalog, {"content"}, out);
    } else {
        out << "Content download: " << error << std::endl;
    }
    providers->Cancel();
    return code;
}
