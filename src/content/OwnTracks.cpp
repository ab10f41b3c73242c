#include "content/OwnTracks.h"

#include "content/ContentIds.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "records/Track.h"

bool OwnTracks::IsOwn(const Track& track) {
    if (!engine::AssetResolver::HasCurrent()) return false;
    auto* catalog = dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current());
    if (!catalog) return false;
    const engine::ContentCatalog::Entry* entry =
        catalog->FindEntry(ContentIds::TrackRecord(track.identifier));
    return entry && entry->pack.rfind("user_", 0) == 0;
}
