#include "menu/TrackLock.h"

#include "core/SaveData.h"
#include "records/Track.h"
#include "records/World.h"

bool TrackLock::IsFreeWorld(const World* world) {
    return world && (world->worldId == "free" || world->worldId == "debug");
}

std::string TrackLock::UnlockKey(const Track& track) {
    return "unlock_" + track.identifier;
}

UnlockTrackRecord TrackLock::Record(const Track& track) {
    return SaveData::Store().LoadRecord<UnlockTrackRecord>(UnlockKey(track), UnlockTrackRecord(0, 0, false));
}

bool TrackLock::IsPlayable(const Track& track) {
    return IsFreeWorld(track.world.get()) || Record(track).isUnlocked;
}
