#include "engine/catalog/MemoryAssetResolver.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/audio/AudioClip.h"
#include "engine/catalog/TextAsset.h"

namespace engine {

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// RIFF WAVE with 16-bit integer or 32-bit float PCM.
std::shared_ptr<const AudioClip> DecodeWav(const std::string& name, const std::string& bytes,
                                           std::string& error) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        std::string id = bytes.substr(pos, 4);
        size_t size = U32(bytes, pos + 4);
        size_t body = pos + 8;
        if (body + size > bytes.size()) size = bytes.size() - body;
        if (id == "fmt " && size >= 16) {
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            rate = static_cast<int>(U32(bytes, body + 4));
            bits = U16(bytes, body + 14);
        } else if (id == "data") {
            if (channels <= 0 || rate <= 0) break;
            std::vector<float> samples;
            if (format == 1 && bits == 16) {
                samples.resize(size / 2);
                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<int16_t>(U16(bytes, body + 2 * i)) / 32768.0f;
            } else if (format == 3 && bits == 32) {
                samples.resize(size / 4);
                std::memcpy(samples.data(), bytes.data() + body, samples.size() * 4);
            } else {
                error = "unsupported sample format";
                return nullptr;
            }
            samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
            return AudioClip::Create(name, rate, channels, std::move(samples));
        }
        pos = body + size + (size & 1);
    }
    error = "no sound data";
    return nullptr;
}

}  // namespace

void MemoryAssetResolver::RegisterClip(const std::string& address, std::shared_ptr<const AudioClip> clip) {
    clips_[address] = std::move(clip);
}

void MemoryAssetResolver::RegisterText(const std::string& address, std::string text) {
    texts_[address] = std::make_shared<const TextAsset>(TextAsset{address, std::move(text)});
}

AssetHandle MemoryAssetResolver::LoadClip(const std::string& address, Completion onComplete) {
    return Request(address, true, std::move(onComplete));
}

AssetHandle MemoryAssetResolver::LoadText(const std::string& address, Completion onComplete) {
    return Request(address, false, std::move(onComplete));
}

AssetHandle MemoryAssetResolver::Request(const std::string& address, bool clip, Completion onComplete) {
    auto state = std::make_shared<AssetHandle::State>();
    state->address = address;
    // Resolved now, completed later: callers always see the completion on a later frame.
    if (clip) {
        if (auto it = clips_.find(address); it != clips_.end()) {
            state->clip = it->second;
        } else if (!folder_.empty()) {
            if (auto bytes = ReadFile(folder_ / (address + ".wav")))
                state->clip = DecodeWav(address, *bytes, state->error);
        }
    } else {
        if (auto it = texts_.find(address); it != texts_.end()) {
            state->text = it->second;
        } else if (!folder_.empty()) {
            for (const char* ext : {"", ".json", ".txt"}) {
                if (auto body = ReadFile(folder_ / (address + ext))) {
                    state->text = std::make_shared<const TextAsset>(TextAsset{address, std::move(*body)});
                    break;
                }
            }
        }
    }
    bool found = clip ? state->clip != nullptr : state->text != nullptr;
    if (!found && state->error.empty()) state->error = "no asset at this address";
    MainThreadQueue::Post([state, found, clip, onComplete = std::move(onComplete)] {
        if (state->released) return;
        state->status = found ? AssetStatus::SUCCEEDED : AssetStatus::FAILED;
        if (!found)
            Log::Warning(std::string(clip ? "Sound" : "Text") + " '" + state->address +
                         "' couldn't be loaded: " + state->error);
        if (onComplete) onComplete(AssetHandle(state));
    });
    return AssetHandle(state);
}

}  // namespace engine
