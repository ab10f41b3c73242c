// The game's fixed save keys. The key under which a member's value is kept is the member's name.
#pragma once

#include <string_view>

// The one list of keys, in number order; the enumeration and the key names are made from it.
#define RIFFLINE_PERSIST_IDENTIFIERS(X)      \
    X(SETTING_MASTER_VOLUME)                 \
    X(SETTING_MUSIC_VOLUME)                  \
    X(SETTING_SFX_VOLUME)                    \
    X(SETTING_FRAME_RATE)                    \
    X(SETTING_NOTE_SPEED)                    \
    X(SETTING_LANGUAGE)                      \
    X(SETTING_VFX)                           \
    X(SETTING_RESOLUTION)                    \
    X(SETTING_FULLSCREEN)                    \
    X(FIRST_INIT)                            \
    X(LOGIN_METHOD)                          \
    X(PLAYFAB_ID)                            \
    X(ACCEPT_PRIVACY_POLICY)                 \
    X(RATE_US_POPUP_DISABLE)                 \
    X(RATE_US_COUNT)                         \
    X(HIDE_UNLOCK_WORLD_POWER_METAL_BUNDLE)  \
    X(HIDE_UNLOCK_WORLD_THRASH_METAL_BUNDLE) \
    X(HIDE_UNLOCK_WORLD_DJENT_BUNDLE)        \
    X(HIDE_UNLOCK_WORLD_MELODEATH_BUNDLE)    \
    X(HIDE_UNLOCK_WORLD_BLACK_METAL_BUNDLE)  \
    X(HIDE_UNLOCK_WORLD_HEAVY_METAL_BUNDLE)  \
    X(SETTING_AUDIO_OFFSET)                  \
    X(SETTING_VISUAL_OFFSET)                 \
    X(SETTING_HIT_ERROR_BAR)

enum class PersistIdentifier {
#define RIFFLINE_PERSIST_IDENTIFIER_MEMBER(name) name,
    RIFFLINE_PERSIST_IDENTIFIERS(RIFFLINE_PERSIST_IDENTIFIER_MEMBER)
#undef RIFFLINE_PERSIST_IDENTIFIER_MEMBER
};

// The save key of a member: its name, exactly as spelled ("LOGIN_METHOD").
std::string_view ToKey(PersistIdentifier id);
