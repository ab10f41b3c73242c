// The fonts texts are drawn with: a font name or file resolves to a TrueType or OpenType file in the system's
// font folders (RIFFLINE_FONT_DIRS, colon-separated, is searched first), and every font is followed by the
// fallbacks (VL PGothic for Japanese) for the characters it lacks. Opened sizes are kept.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SdlFontSet {
public:
    static constexpr const char* DEFAULT_FONT = "DejaVuSans";
    static constexpr const char* FALLBACK_FONT = "VL-PGothic-Regular";

    SdlFontSet();
    ~SdlFontSet();
    SdlFontSet(const SdlFontSet&) = delete;
    SdlFontSet& operator=(const SdlFontSet&) = delete;

    // The file of a font name ("DejaVuSans", "DejaVu Sans Bold", "VL-PGothic-Regular") or path; empty
    // when nothing matches.
    std::string Resolve(const std::string& nameOrFile) const;
    // The chain for a font: the font itself then the fallbacks, opened at `pixels`; empty when even the
    // default font cannot be opened (logged once).
    const std::vector<TTF_Font*>& Chain(const std::string& nameOrFile, int pixels);
    // The search folders, in order.
    const std::vector<std::string>& folders() const { return folders_; }

private:
    TTF_Font* Open(const std::string& file, int pixels);
    std::vector<std::string> folders_;
    std::map<std::pair<std::string, int>, TTF_Font*> open_;
    std::map<std::pair<std::string, int>, std::vector<TTF_Font*>> chains_;
    std::map<std::string, std::string> resolved_;
    bool warned_ = false;
};

}  // namespace engine
