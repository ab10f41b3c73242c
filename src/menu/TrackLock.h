// Whether the player may play a track, read from the device's records: tracks of the worlds "free" and
// "debug" always; a paid track when its unlock record says so. A missing record reads as locked at
// list price 0 instead of failing, so a list or a click never stops on it.
#pragma once

#include <string>

#include "core/UnlockTrackRecord.h"

class Track;
class World;

class TrackLock {
public:
    static bool IsFreeWorld(const World* world);
    static std::string UnlockKey(const Track& track);
    // The stored record, or a locked one with prices 0 when there is none.
    static UnlockTrackRecord Record(const Track& track);
    static bool IsPlayable(const Track& track);
};
