// Which tracks are the player's own: those imported into the user content folder, whose records come
// from its catalog (packs named "user_…").
#pragma once

class Track;

class OwnTracks {
public:
    static bool IsOwn(const Track& track);
};
