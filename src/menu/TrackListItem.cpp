#include "menu/TrackListItem.h"

#include "content/OwnTracks.h"
#include "core/SaveData.h"
#include "core/Stats.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/Track.h"
#include "menu/TrackLock.h"
#include "ui/GradeBadge.h"

std::string TrackListItem::DifficultyStars(int32_t difficulty) {
    std::string stars;
    for (int32_t i = 0; i < difficulty; ++i) stars += "t ";
    return stars;
}

void TrackListItem::InitializeButton(std::shared_ptr<const Track> shown) {
    track = std::move(shown);
    if (!track) return;
    if (engine::Text* t = titleText.Get()) t->text = track->title;
    if (engine::Text* t = artistText.Get()) t->text = track->artist;
    if (engine::Text* t = difficultyText.Get()) t->text = DifficultyStars(track->difficulty);
    if (engine::Text* t = levelText.Get()) t->text = std::to_string(track->level);
    if (engine::Image* a = artworkImage.Get()) a->sprite = track->artworkSprite;
    if (engine::GameObject* own = ownTrackMark.Get()) own->SetActive(OwnTracks::IsOwn(*track));

    const Stats best = Stats::FromJson(SaveData::Store().LoadString("stats_" + track->identifier, "{}"));

    if (TrackLock::IsFreeWorld(track->world.get())) {
        if (engine::Image* l = lockImage.Get()) l->gameObject().SetActive(false);
    } else {
        const UnlockTrackRecord record = TrackLock::Record(*track);
        engine::Log::Info("sale: " + std::to_string(record.salePrice) +
                          " list: " + std::to_string(record.listPrice) +
                          " unlocked: " + (record.isUnlocked ? "True" : "False"));
        if (record.isUnlocked) {
            engine::Log::Info("Unlocked track");
            if (engine::Image* l = lockImage.Get()) l->gameObject().SetActive(false);
        } else {
            engine::Log::Info("Locked track");
        }
    }

    if (engine::Text* g = gradeText.Get())
        g->text = best.grade < 0 ? std::string() : Stats::GradeToText(best.grade);
    // Without a result the badge is hidden altogether.
    if (engine::Image* g = gradeImage.Get()) g->gameObject().SetActive(best.grade >= 0);
    GradeBadge::Show(gradeImage.Get(), gradeSprites, best.grade);
}

void TrackListItem::MakeSelect() {
    selected_ = true;
    if (engine::Image* b = background.Get()) b->color = selectedColor;
}

void TrackListItem::Unselect() {
    selected_ = false;
    if (engine::Image* b = background.Get()) b->color = unselectedColor;
}
