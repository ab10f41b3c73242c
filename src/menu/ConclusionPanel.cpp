#include "menu/ConclusionPanel.h"

#include <cstdio>

#include "core/Stats.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/replay/LastPlay.h"
#include "menu/MenuUIController.h"
#include "menu/TimingHistogram.h"
#include "records/Track.h"
#include "ui/GradeBadge.h"

float ConclusionPanel::Accuracy(const Stats& stats) {
    const int64_t hits = int64_t{stats.fair} + stats.good + stats.perfect;
    const int64_t judged = hits + stats.missed;
    if (judged <= 0) return 0;
    return static_cast<float>(hits) / static_cast<float>(judged) * 100.0f;
}

std::string ConclusionPanel::AccuracyText(const Stats& stats) {
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(Accuracy(stats)));
    return std::string("Accuracy\n") + number + "%";
}

void ConclusionPanel::SetText(const Track& track, const Stats& stats, bool isNewBest) {
    auto set = [](const engine::Ref<engine::Text>& label, std::string text) {
        if (engine::Text* t = label.Get()) t->text = std::move(text);
    };
    set(titleText, track.title);
    set(artistText, track.artist);
    set(scoreText, std::to_string(stats.score));
    set(streakText, "Combo\n" + std::to_string(stats.maxStreak));
    set(perfectText, std::to_string(stats.perfect));
    set(goodText, std::to_string(stats.good));
    set(fairText, std::to_string(stats.fair));
    set(missedText, std::to_string(stats.missed));
    set(accuracyText, AccuracyText(stats));
    if (engine::Image* a = artwork.Get()) a->sprite = track.artworkSprite;
    set(gradeText, stats.grade < 0 ? std::string() : Stats::GradeToText(stats.grade));
    GradeBadge::Show(gradeImage.Get(), gradeSprites, stats.grade);
    if (engine::Text* b = newBestText.Get()) b->gameObject().SetActive(isNewBest);
    // The replay and the offsets belong to the last play; a result of another track has neither.
    const auto replay = Vellum::Music::LastPlay::TheReplay();
    const bool lastPlayShown = replay && replay->trackIdentifier == track.identifier;
    if (engine::Button* w = watchReplayButton.Get()) w->gameObject().SetActive(lastPlayShown);
    if (TimingHistogram* h = timingHistogram.Get()) {
        if (lastPlayShown)
            h->Show(Vellum::Music::LastPlay::Hits());
        else
            h->gameObject().SetActive(false);
    }
}

void ConclusionPanel::WatchReplay() {
    const auto replay = Vellum::Music::LastPlay::TheReplay();
    if (!replay) return;
    if (MenuUIController* menu = MenuUIController::Instance()) menu->WatchReplay(replay);
}
