// The identifiers of every text the player reads in the interface. Code names a text by its identifier and
// asks the localization table (Localization::GetText) for it in the current language. The number of each
// member is fixed (members are numbered in the order they were added, not by name); its name is also the
// key of the text in the language files under assets/i18n.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

// The one list of identifiers: X(NAME, NUMBER) for each, in number order. The enumeration, the count and
// the names (WordIDs.cpp) are all made from it.
#define RIFFLINE_WORD_IDS(X)                            \
    X(BUNDLE_UNLOCK_WORLD_MELODEATH_DESC, 0)            \
    X(DOWNLOAD_SIZE, 1)                                 \
    X(DOWNLOAD, 2)                                      \
    X(PLAY, 3)                                          \
    X(SHOP, 4)                                          \
    X(ALERT, 5)                                         \
    X(CLOSE, 6)                                         \
    X(LOADING, 7)                                       \
    X(SONGINFO, 8)                                      \
    X(UNLOCK, 9)                                        \
    X(YES, 10)                                          \
    X(NO, 11)                                           \
    X(SETTING_MASTER_VOLUME, 12)                        \
    X(SETTING_MUSIC_VOLUME, 13)                         \
    X(SEEK_NEW_MUSIC, 14)                               \
    X(LINK_FACEBOOK, 15)                                \
    X(SETTINGS, 16)                                     \
    X(LOGOUT, 17)                                       \
    X(WORLD, 18)                                        \
    X(PAUSE, 19)                                        \
    X(RESUME, 20)                                       \
    X(QUIT, 21)                                         \
    X(LEADERBOARD, 22)                                  \
    X(TOOLTIP_SEEK_NEW_MUSIC, 23)                       \
    X(RENAME, 24)                                       \
    X(CONFIRM, 25)                                      \
    X(SETTING_FRAME_RATE, 26)                           \
    X(TOOLTIP_RENAME, 27)                               \
    X(RENAME_PLACEHOLDER, 28)                           \
    X(GAME_VICTORY, 29)                                 \
    X(TOOLTIP_NO_INTERNET, 30)                          \
    X(TOOLTIP_LOGIN_AUTO, 31)                           \
    X(LOGGING_IN, 32)                                   \
    X(SETTING_SFX_VOLUME, 33)                           \
    X(NEWS, 34)                                         \
    X(TOOLTIP_LOADING_HINT1, 35)                        \
    X(TOOLTIP_LOADING_HINT2, 36)                        \
    X(TOOLTIP_RENAME_INVALID_NAME, 37)                  \
    X(TOOLTIP_RENAME_INVALID_WORDS, 38)                 \
    X(TOOLTIP_RENAME_NOT_AVAILABLE, 39)                 \
    X(TOOLTIP_ERROR_ACCOUNT_ALREADY_LINKED, 40)         \
    X(GAME_NEW_RECORD, 41)                              \
    X(SETTING_NOTE_SPEED, 42)                           \
    X(LINK_APPLE, 43)                                   \
    X(LINK_GOOGLE, 44)                                  \
    X(TOOLTIP_MAINTENANCE, 45)                          \
    X(TOOLTIP_OLD_VERSION, 46)                          \
    X(TOOLTIP_DOWNLOADING_NEW_CONTENT, 47)              \
    X(TOOLTIP_DOWNLOAD_COMPLETED, 48)                   \
    X(TOOLTIP_LOADING_HINT3, 49)                        \
    X(TOOLTIP_GEM_REWARDED, 50)                         \
    X(ERROR, 51)                                        \
    X(BUTTON_COME_BACK_TOMORROW, 52)                    \
    X(TOOLTIP_COME_BACK_TOMORROW, 53)                   \
    X(TOOLTIP_GEM_ERROR, 54)                            \
    X(TOOLTIP_ERROR_LINKED_ACCOUNT_ALREADY_CLAIMED, 55) \
    X(TOOLTIP_ERROR_CANNOT_LINK_ACCOUNT, 56)            \
    X(TOOLTIP_ACCOUNT_LINKED, 57)                       \
    X(SUCCESS, 58)                                      \
    X(TOOLTIP_ERROR_INVALID_APPLE_ID, 59)               \
    X(PLAYER_ID, 60)                                    \
    X(TOOLTIP_NO_ITEMS, 61)                             \
    X(TOOLTIP_SERVICE_APPLE_FAILED, 62)                 \
    X(TOOLTIP_SERVICE_GOOGLE_FAILED, 63)                \
    X(TOOLTIP_SERVICE_FACEBOOK_FAILED, 64)              \
    X(TOOLTIP_LOGIN_FAILED, 65)                         \
    X(TOOLTIP_NOT_ENOUGH_GEMS, 66)                      \
    X(TOOLTIP_FIRST_TIME_RENAME, 67)                    \
    X(TOOLTIP_PURCHASE_COMPLETED, 68)                   \
    X(BUTTON_LEARN_MORE, 69)                            \
    X(TOOLTIP_CONTENT_DOWNLOAD_REQUIRED, 70)            \
    X(PRIVACY_POLICY, 71)                               \
    X(TOOLTIP_PRIVACY_POLICY, 72)                       \
    X(TOOLTIP_AGREE_PRIVACY_POLICY, 73)                 \
    X(RESTORE_PURCHASES, 74)                            \
    X(SORT_BY_NAME, 75)                                 \
    X(SORT_BY_DIFFICULTY, 76)                           \
    X(TOOLTIP_RATE_US, 77)                              \
    X(RATE_US, 78)                                      \
    X(SHOP_TYPE_BUNDLE, 79)                             \
    X(SHOP_TYPE_GEM, 80)                                \
    X(PURCHASE, 81)                                     \
    X(BUNDLE_UNLOCK_WORLD_POWER_METAL, 82)              \
    X(BUNDLE_UNLOCK_WORLD_THRASH_METAL, 83)             \
    X(BUNDLE_UNLOCK_WORLD_POWER_METAL_DESC, 84)         \
    X(BUNDLE_UNLOCK_WORLD_THRASH_METAL_DESC, 85)        \
    X(TOOLTIP_PURCHASE_ITEM, 86)                        \
    X(SPECIAL_OFFER, 87)                                \
    X(GRADE, 88)                                        \
    X(BUNDLE_UNLOCK_WORLD_DJENT, 89)                    \
    X(BUNDLE_UNLOCK_WORLD_DJENT_DESC, 90)               \
    X(WORLD_FREE, 91)                                   \
    X(WORLD_POWER_METAL, 92)                            \
    X(WORLD_THRASH_METAL, 93)                           \
    X(WORLD_DJENT, 94)                                  \
    X(WORLD_DEBUG, 95)                                  \
    X(TOOLTIP_LOADING_HINT4, 96)                        \
    X(TOOLTIP_RENAME_SUCCESS, 97)                       \
    X(BUNDLE_UNLOCK_WORLD_MELODEATH, 98)                \
    X(LOGIN, 99)                                        \
    X(WORLD_MELODEATH, 100)                             \
    X(SETTING_VFX, 101)                                 \
    X(SETTING_VFX_FULL, 102)                            \
    X(SETTING_VFX_MINIMAL, 103)                         \
    X(TOOLTIP_QUIT, 104)                                \
    X(KEYBINDING, 105)                                  \
    X(CONTROL_LANE, 106)                                \
    X(SETTING_RESOLUTION, 107)                          \
    X(SETTING_FULLSCREEN, 108)                          \
    X(RESTART, 109)                                     \
    X(BUNDLE_UNLOCK_WORLD_BLACK_METAL, 110)             \
    X(BUNDLE_UNLOCK_WORLD_BLACK_METAL_DESC, 111)        \
    X(WORLD_BLACK_METAL, 112)                           \
    X(BUNDLE_UNLOCK_WORLD_HEAVY_METAL, 113)             \
    X(WORLD_HEAVY_METAL, 114)                           \
    X(BUNDLE_UNLOCK_WORLD_HEAVY_METAL_DESC, 115)        \
    X(GAME_RESULT_NOT_SUBMITTED, 116)                   \
    X(GAME_HEALTH_DEPLETED, 117)                        \
    X(SETTING_AUDIO_OFFSET, 118)                        \
    X(SETTING_VISUAL_OFFSET, 119)                       \
    X(SETTING_LANGUAGE, 120)                            \
    X(SETTING_CALIBRATE, 121)                           \
    X(KEYBINDING_RESET, 122)                            \
    X(CALIBRATION_HINT, 123)                            \
    X(TOOLTIP_SERVICE_UNREACHABLE, 124)                 \
    X(RETRY, 125)                                       \
    X(PLAY_OFFLINE, 126)                                \
    X(TOOLTIP_PLAYING_OFFLINE, 127)                     \
    X(TOOLTIP_GEMS_AWARDED, 128)                        \
    X(FREE_GEMS, 129)

enum class WordIDs : int32_t {
#define RIFFLINE_WORD_ID_MEMBER(name, number) name = (number),
    RIFFLINE_WORD_IDS(RIFFLINE_WORD_ID_MEMBER)
#undef RIFFLINE_WORD_ID_MEMBER
};

// How many identifiers there are; they are numbered 0 to WORD_IDS_COUNT - 1 without gaps.
#define RIFFLINE_WORD_ID_NUMBER(name, number) (number),
inline constexpr int32_t WORD_IDS_COUNT =
    static_cast<int32_t>(std::initializer_list<int32_t>{RIFFLINE_WORD_IDS(RIFFLINE_WORD_ID_NUMBER)}.size());
#undef RIFFLINE_WORD_ID_NUMBER

// Every identifier, in number order.
const std::array<WordIDs, WORD_IDS_COUNT>& AllWordIDs();
// The identifier's name, exactly as spelled ("WORLD_POWER_METAL"); empty for a value that is no member.
std::string_view ToName(WordIDs id);
// The identifier whose name is exactly `name` (case-sensitive), if any.
std::optional<WordIDs> WordIDFromName(std::string_view name);
