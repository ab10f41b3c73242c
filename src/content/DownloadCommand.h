// The headless content download (`riffline --headless --download-content`): checks what the labelled
// content still needs, downloads it and prints the progress, one line per whole percent:
//   Content download: 19283746 bytes to fetch
//   Downloading content: 0 %
//   …
//   Downloading content: 100 %
//   Content download complete
// Runs on the main thread and pumps the main-thread queue itself until the download has ended.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class ContentCatalog;
}

// With an initialized catalog whose remote providers are registered. 0 when the content is present
// afterwards, 1 when the check or the download failed (the reason printed and logged).
int RunContentDownload(engine::ContentCatalog& catalog, const std::vector<std::string>& labels, std::ostream& out);
// Opens the catalog at `catalogLocation` ("playfab://catalog.json" for the backend's storage) with the
// backend storage providers, caching in `cacheFolder` (empty: the application's cache folder), and
// downloads everything labelled "content". Needs a signed-in backend client.
int RunContentDownload(const std::string& catalogLocation, const std::filesystem::path& cacheFolder, std::ostream& out);
