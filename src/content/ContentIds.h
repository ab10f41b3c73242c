// Every key, item id, leaderboard name, object name, text id and asset address formed from a track's
// identifier or a world's id, in one place, so no two parts of the game spell one differently.
#pragma once

#include <string>

class ContentIds {
public:
    // Save keys.
    static std::string Stats(const std::string& trackId) { return "stats_" + trackId; }
    static std::string Unlock(const std::string& trackId) { return "unlock_" + trackId; }  // also the store item id
    static std::string TrackKey(const std::string& trackId) { return "track_" + trackId; }  // grade thresholds
    static std::string HideBundleKey(const std::string& worldId) { return "HIDE_UNLOCK_WORLD_" + Upper(worldId) + "_BUNDLE"; }
    // Asset addresses.
    static std::string Audio(const std::string& trackId) { return "audio_" + trackId; }
    static std::string Excerpt(const std::string& trackId) { return "excerpt_" + trackId; }
    static std::string TrackRecord(const std::string& trackId) { return "track_record_" + trackId; }
    static std::string Chart(const std::string& trackId) { return "chart_" + trackId; }
    static std::string Artwork(const std::string& trackId) { return "artwork_" + trackId; }
    static std::string WorldAddress(const std::string& worldId) { return "world_" + worldId; }
    static std::string Background(const std::string& worldId) { return "background_" + worldId; }
    static std::string Badge(const std::string& worldId) { return "badge_" + worldId; }
    // The World record's address from its bundle's item id: the id without its first seven characters.
    static std::string WorldAddressOfBundle(const std::string& bundleItemId) {
        return bundleItemId.size() > 7 ? bundleItemId.substr(7) : std::string();
    }
    // Backend names.
    static std::string Score(const std::string& trackId) { return "score_" + trackId; }  // leaderboard statistic
    static std::string BundleItem(const std::string& worldId) { return "unlock_world_" + worldId; }
    // Scene object names and text ids.
    static std::string ItemObject(const std::string& trackId) { return "Item_" + trackId; }
    static std::string WorldText(const std::string& worldId) { return "WORLD_" + Upper(worldId); }
    static std::string BundleTitle(const std::string& worldId) { return "BUNDLE_UNLOCK_WORLD_" + Upper(worldId); }
    static std::string BundleDesc(const std::string& worldId) { return BundleTitle(worldId) + "_DESC"; }

    // The default menu music: the excerpt of this track.
    static constexpr const char* DEFAULT_MUSIC_TRACK = "through_the_mist";
    // Labels the content packs give their records and lists.
    static constexpr const char* TRACKS_LABEL = "tracks";
    static constexpr const char* WORLDS_LABEL = "worlds";
    static constexpr const char* LISTS_LABEL = "lists";
    static constexpr const char* CONTENT_LABEL = "content";  // every asset

    static std::string Upper(std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
};
