/*
 * Shows a fetched result in a popup that may be filled before or after its first frame. Start
 * blanks and hides the labels unless InitializePopup has already run, and the initialized_ flag
 * settles which of the two came first. InitializePopup then shows the labels, writes the texts and
 * starts a tween that counts tweenScore up to the result's score.
 */
#include "social/PlayerStatsPopupPanel.h"

#include <cstdio>

#include "core/Stats.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/AccuracyText.h"
#include "records/Track.h"
#include "social/PlayerLeaderboardEntry.h"
#include "ui/GradeBadge.h"
#include "ui/PopupSpawner.h"

PlayerStatsPopupPanel* PlayerStatsPopupPanel::Spawn() {
    PopupSpawner* spawner = PopupSpawner::Instance();
    SimplePopupPanel* popup = spawner ? spawner->SpawnPlayerStatsPopup() : nullptr;
    // The spawner returns the base popup type, so the panel is looked up on its object; the result
    // is also null when that object carries no such component.
    return popup ? popup->gameObject().GetComponent<PlayerStatsPopupPanel>() : nullptr;
}

// Leaves out labels that are not set. Start hides and InitializePopup shows this same list, so a
// label added to the popup must be listed here to follow both.
std::vector<engine::Text*> PlayerStatsPopupPanel::Labels() const {
    std::vector<engine::Text*> out;
    for (const auto* label : {&playerName, &songTitleText, &artistText, &scoreText, &streakText, &perfectText,
                              &goodText, &fairText, &missedText, &accuracyText, &gradeText})
        if (engine::Text* t = label->Get()) out.push_back(t);
    return out;
}

void PlayerStatsPopupPanel::Start() {
    SimplePopupPanel::Start();
    // Done before the early return below, so the button is hidden whichever of Start and
    // InitializePopup comes first.
    if (engine::Button* share = buttonShare.Get()) share->gameObject().SetActive(false);
    // An answer on loopback can come before the popup's first frame: its result is never wiped.
    if (initialized_) return;
    for (const auto* label : {&songTitleText, &artistText, &gradeText, &playerName})
        if (engine::Text* t = label->Get()) t->text.clear();
    if (engine::Image* g = gradeImage.Get()) g->color = {1, 1, 1, 0};
    for (engine::Text* t : Labels()) t->gameObject().SetActive(false);
}

std::string PlayerStatsPopupPanel::AccuracyLine(const Stats& stats) {
    // Fair, good and perfect all count as hits: 90 perfect, 5 good, 3 fair and 2 missed make 98
    // hits against 2 misses, shown as 98.0%.
    const float percent = ::AccuracyText::Percentage(stats.fair + stats.good + stats.perfect, stats.missed);
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(percent));
    return std::string("Accuracy\n") + number + "%";
}

void PlayerStatsPopupPanel::ShowScore() {
    if (engine::Text* t = scoreText.Get()) t->text = std::to_string(tweenScore);
}

void PlayerStatsPopupPanel::InitializePopup(const Track& track, const Stats& stats,
                                            const PlayerLeaderboardEntry& entry) {
    // Tells a Start that runs later to leave the texts alone.
    initialized_ = true;
    for (engine::Text* t : Labels()) t->gameObject().SetActive(true);
    auto set = [](const engine::Ref<engine::Text>& label, std::string text) {
        if (engine::Text* t = label.Get()) t->text = std::move(text);
    };
    set(playerName, "#" + std::to_string(int64_t{entry.Position} + 1) + " " + entry.DisplayName);
    set(songTitleText, track.title);
    set(artistText, track.artist);

    // The score rolls from what it shows now to the result's; the label follows every step and the end.
    countUp_.Kill();
    // Writes the starting value at once, so the label does not wait for the first step of the
    // tween with older text.
    ShowScore();
    engine::Ref<PlayerStatsPopupPanel> self(this);
    // Starts from tweenScore, which keeps its value between calls: if it stands at 1200 when a
    // result of 5000 arrives, the count runs from 1200 to 5000. The earlier count is killed first,
    // as both would write tweenScore.
    countUp_ = engine::tween::Count(this, tweenScore, stats.score, COUNT_UP_SECONDS, [self](int value) {
                   if (PlayerStatsPopupPanel* p = self.Get()) {
                       p->tweenScore = value;
                       p->ShowScore();
                   }
               }).OnComplete([self] {
        if (PlayerStatsPopupPanel* p = self.Get()) p->ShowScore();
    });

    set(streakText, "Combo\n" + std::to_string(stats.maxStreak));
    set(perfectText, std::to_string(stats.perfect));
    set(goodText, std::to_string(stats.good));
    set(fairText, std::to_string(stats.fair));
    set(missedText, std::to_string(stats.missed));
    set(accuracyText, AccuracyLine(stats));
    set(gradeText, stats.grade < 0 ? std::string() : Stats::GradeToText(stats.grade));
    // Receives the grade as it is, including a negative one, for which the grade text above is
    // left empty.
    GradeBadge::Show(gradeImage.Get(), gradeSprites, stats.grade);
}
