#include "engine/platform/sdl/SdlFontSet.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/app/Log.h"

namespace engine {
namespace {

std::vector<std::string> SplitFolders(const char* list) {
    std::vector<std::string> out;
    std::string current;
    for (const char* p = list; p && *p; ++p) {
        if (*p == ':') {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

}  // namespace

SdlFontSet::SdlFontSet() {
    folders_ = SplitFolders(std::getenv("RIFFLINE_FONT_DIRS"));
    // Where Debian's fonts-dejavu-core, fonts-vlgothic and the display faces (fonts-blankenburg,
    // fonts-bebas-neue) put their files, then the general folders.
    for (const char* f : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/vlgothic",
                          "/usr/share/fonts/truetype/blankenburg", "/usr/share/fonts/opentype/bebas-neue",
                          "/usr/share/fonts/truetype", "/usr/share/fonts", "/usr/local/share/fonts"})
        folders_.emplace_back(f);
}

SdlFontSet::~SdlFontSet() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

std::string SdlFontSet::Resolve(const std::string& nameOrFile) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (nameOrFile.find('/') != std::string::npos)
        return fs::is_regular_file(nameOrFile, ec) ? nameOrFile : "";
    std::string compact;
    for (char c : nameOrFile)
        if (c != ' ') compact += c;
    std::vector<std::string> candidates;
    for (const std::string& base : {nameOrFile, compact}) {
        if (base.empty()) continue;
        const bool hasExtension = base.size() > 4 && (base.ends_with(".ttf") || base.ends_with(".otf"));
        if (hasExtension) {
            candidates.push_back(base);
        } else {
            candidates.push_back(base + ".ttf");
            candidates.push_back(base + "-Regular.ttf");
            candidates.push_back(base + ".otf");
        }
    }
    for (const std::string& folder : folders_)
        for (const std::string& c : candidates)
            if (fs::path p = fs::path(folder) / c; fs::is_regular_file(p, ec)) return p.string();
    return "";
}

TTF_Font* SdlFontSet::Open(const std::string& file, int pixels) {
    auto key = std::make_pair(file, pixels);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixels);
    if (!font) Log::Warning("The font " + file + " couldn't be opened: " + TTF_GetError());
    open_.emplace(std::move(key), font);
    return font;
}

const std::vector<TTF_Font*>& SdlFontSet::Chain(const std::string& nameOrFile, int pixels) {
    auto key = std::make_pair(nameOrFile, pixels);
    if (auto it = chains_.find(key); it != chains_.end()) return it->second;
    auto file = [&](const std::string& name) {
        auto r = resolved_.find(name);
        if (r == resolved_.end()) r = resolved_.emplace(name, Resolve(name)).first;
        return r->second;
    };
    std::vector<TTF_Font*> chain;
    for (const std::string& name : {nameOrFile.empty() ? std::string(DEFAULT_FONT) : nameOrFile,
                                    std::string(DEFAULT_FONT), std::string(FALLBACK_FONT)}) {
        const std::string path = file(name);
        if (path.empty()) continue;
        if (TTF_Font* f = Open(path, pixels); f && std::find(chain.begin(), chain.end(), f) == chain.end())
            chain.push_back(f);
    }
    if (chain.empty() && !warned_) {
        warned_ = true;
        Log::Error("No font for texts was found (looked for " + std::string(DEFAULT_FONT) + " and " +
                   FALLBACK_FONT +
                   "; install fonts-dejavu-core and fonts-vlgothic or set RIFFLINE_FONT_DIRS)");
    }
    return chains_.emplace(std::move(key), std::move(chain)).first->second;
}

}  // namespace engine
