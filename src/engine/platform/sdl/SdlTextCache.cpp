#include "engine/platform/sdl/SdlTextCache.h"

#include <algorithm>
#include <vector>

#include "engine/app/Log.h"
#include "engine/platform/sdl/SdlSoftwareBlender.h"

namespace engine {
namespace {

uint64_t Fnv1a(uint64_t h, std::string_view s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t KeyOf(std::string_view text, const std::string& font, int pixels) {
    uint64_t h = Fnv1a(14695981039346656037ull, text);
    h = Fnv1a(h ^ 0xff, font);
    return h ^ (static_cast<uint64_t>(static_cast<uint32_t>(pixels)) * 0x9E3779B97F4A7C15ull);
}

// Decodes one UTF-8 code point at `i` and advances it; malformed bytes read as U+FFFD.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool IsSpace(uint32_t cp) {
    return cp == ' ' || cp == 0x3000 || cp == 0xA0 || cp == 0x202F;
}

}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, size_t capacity)
    : renderer_(renderer), capacity_(capacity) {
    entries_.reserve(capacity * 2);
    SDL_RendererInfo info{};
    keepPixels_ =
        renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlTextCache::~SdlTextCache() {
    for (auto& [key, e] : entries_) Release(e);
}

void SdlTextCache::Release(Entry& e) {
    if (e.rendered.texture) SDL_DestroyTexture(e.rendered.texture);
    if (e.white) SDL_FreeSurface(e.white);
    e.rendered = {};
    e.white = nullptr;
}

SDL_Surface* SdlTextCache::RenderSurface(std::string_view text, const std::string& font, int pixels) {
    const std::vector<TTF_Font*>& chain = fonts_.Chain(font, pixels);
    if (chain.empty() || text.empty()) return nullptr;
    const SDL_Color white{255, 255, 255, 255};

    // Split into runs, each drawn with the first font of the chain that has all of its characters.
    struct Run {
        size_t begin, end;
        TTF_Font* font;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const uint32_t cp = NextCodePoint(text, i);
        TTF_Font* f = chain.front();
        if (IsSpace(cp) && !runs.empty()) {
            f = runs.back().font;
        } else {
            for (TTF_Font* candidate : chain)
                if (TTF_GlyphIsProvided32(candidate, cp)) {
                    f = candidate;
                    break;
                }
        }
        if (!runs.empty() && runs.back().font == f && runs.back().end == at) {
            runs.back().end = i;
        } else {
            runs.push_back({at, i, f});
        }
    }
    if (runs.size() == 1) {
        const std::string whole(text);
        return TTF_RenderUTF8_Blended(runs[0].font, whole.c_str(), white);
    }

    // Several fonts: render each run and place them side by side on a common baseline.
    std::vector<SDL_Surface*> parts;
    int width = 0, ascent = 0, descent = 0;
    for (const Run& r : runs) {
        const std::string piece(text.substr(r.begin, r.end - r.begin));
        SDL_Surface* s = TTF_RenderUTF8_Blended(r.font, piece.c_str(), white);
        parts.push_back(s);
        if (!s) continue;
        width += s->w;
        ascent = std::max(ascent, TTF_FontAscent(r.font));
        descent = std::max(descent, s->h - TTF_FontAscent(r.font));
    }
    SDL_Surface* out =
        width > 0 ? SDL_CreateRGBSurfaceWithFormat(0, width, ascent + descent, 32, SDL_PIXELFORMAT_ARGB8888)
                  : nullptr;
    if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    int x = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        SDL_Surface* s = parts[k];
        if (!s) continue;
        if (out) {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, ascent - TTF_FontAscent(runs[k].font), s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &dst);
        }
        x += s->w;
        SDL_FreeSurface(s);
    }
    return out;
}

SdlTextCache::Rendered SdlTextCache::Get(std::string_view text, const std::string& font, int pixels) {
    if (text.empty() || pixels <= 0) return {};
    const uint64_t key = KeyOf(text, font, pixels);
    auto it = entries_.find(key);
    if (it != entries_.end() && it->second.pixels == pixels && it->second.text == text &&
        it->second.font == font) {
        it->second.lastUsed = frame_;
        return it->second.rendered;
    }
    if (it == entries_.end() && entries_.size() >= capacity_) EvictOld();

    Rendered r;
    SDL_Surface* white = nullptr;
    if (SDL_Surface* s = RenderSurface(text, font, pixels)) {
        r.texture = SDL_CreateTextureFromSurface(renderer_, s);
        r.width = s->w;
        r.height = s->h;
        // Kept rather than freed: blending by hand needs no copy of its own.
        if (keepPixels_ && r.texture && SdlSoftwareBlender::IsWhite(s))
            white = s;
        else
            SDL_FreeSurface(s);
        if (r.texture) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    }
    r.white = white;
    // A hash collision simply replaces the older entry.
    Entry& e = entries_[key];
    Release(e);
    e.text.assign(text);
    e.font = font;
    e.pixels = pixels;
    e.white = white;
    e.rendered = r;
    e.lastUsed = frame_;
    return r;
}

void SdlTextCache::EvictOld() {
    // Drop the least recently used quarter, never what this frame drew.
    std::vector<std::pair<uint64_t, uint64_t>> byAge;
    byAge.reserve(entries_.size());
    for (const auto& [key, e] : entries_)
        if (e.lastUsed < frame_) byAge.emplace_back(e.lastUsed, key);
    std::sort(byAge.begin(), byAge.end());
    const size_t drop = std::min(byAge.size(), std::max<size_t>(1, capacity_ / 4));
    for (size_t i = 0; i < drop; ++i) {
        auto it = entries_.find(byAge[i].second);
        Release(it->second);
        entries_.erase(it);
    }
}

}  // namespace engine
