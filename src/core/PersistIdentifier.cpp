#include "core/PersistIdentifier.h"

#include <array>
#include <cassert>

namespace {

constexpr std::array<std::string_view, 24> KEYS{
    "SETTING_MASTER_VOLUME",
    "SETTING_MUSIC_VOLUME",
    "SETTING_SFX_VOLUME",
    "SETTING_FRAME_RATE",
    "SETTING_NOTE_SPEED",
    "SETTING_LANGUAGE",
    "SETTING_VFX",
    "SETTING_RESOLUTION",
    "SETTING_FULLSCREEN",
    "FIRST_INIT",
    "LOGIN_METHOD",
    "PLAYFAB_ID",
    "ACCEPT_PRIVACY_POLICY",
    "RATE_US_POPUP_DISABLE",
    "RATE_US_COUNT",
    "HIDE_UNLOCK_WORLD_POWER_METAL_BUNDLE",
    "HIDE_UNLOCK_WORLD_THRASH_METAL_BUNDLE",
    "HIDE_UNLOCK_WORLD_DJENT_BUNDLE",
    "HIDE_UNLOCK_WORLD_MELODEATH_BUNDLE",
    "HIDE_UNLOCK_WORLD_BLACK_METAL_BUNDLE",
    "HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE",
    "SETTING_AUDIO_OFFSET",
    "SETTING_VISUAL_OFFSET",
    "SETTING_HIT_ERROR_BAR",
};

}  // namespace

std::string_view ToKey(PersistIdentifier id) {
    auto index = static_cast<size_t>(id);
    assert(index < KEYS.size() && "PersistIdentifier out of range.");
    return index < KEYS.size() ? KEYS[index] : std::string_view{};
}
