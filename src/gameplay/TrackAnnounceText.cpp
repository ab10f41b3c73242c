#include "gameplay/TrackAnnounceText.h"

#include <string>

#include "core/SaveData.h"
#include "core/Stats.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "gameplay/AccuracyText.h"
#include "gameplay/DisplayText.h"
#include "records/Track.h"

void TrackAnnounceText::Awake() {
    group_ = GetComponent<engine::CanvasGroup>();
    if (group_) group_->alpha = 0;
}

float TrackAnnounceText::AccuracyOf(const Stats& best) {
    return AccuracyText::Percentage(best.good + best.fair + best.perfect, best.missed);
}

void TrackAnnounceText::Populate(const Track& selectedTrack) {
    if (engine::Text* t = artistText.Get()) t->text = selectedTrack.artist;
    if (engine::Text* t = trackText.Get()) t->text = selectedTrack.title;
    if (engine::Image* i = artwork.Get()) i->sprite = selectedTrack.artworkSprite;
    if (engine::Image* i = worldBadge.Get()) i->sprite = selectedTrack.world ? selectedTrack.world->iconSprite : nullptr;

    const std::string key = "stats_" + selectedTrack.identifier;
    const std::string text = SaveData::IsOpen() ? SaveData::Store().LoadString(key, "{}") : std::string("{}");
    const Stats best = Stats::FromJson(text);
    if (engine::Text* t = highestScoreText.Get()) DisplayText::SetInt(*t, best.score);
    if (engine::Text* t = accuracyText.Get()) DisplayText::SetPercent(*t, AccuracyOf(best));
    if (engine::Text* t = maxStreakText.Get()) DisplayText::SetInt(*t, best.maxStreak);
}

void TrackAnnounceText::Show() {
    if (!group_) return;
    engine::tween::CreateSequence(this)
        .Append(engine::tween::Fade(group_, 1.0f, FADE_SECONDS))
        .AppendInterval(HOLD_SECONDS)
        .Append(engine::tween::Fade(group_, 0.0f, FADE_SECONDS));
}
