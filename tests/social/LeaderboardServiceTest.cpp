// A track's leaderboard on the title service started in process with 30 seeded players: the top in
// order with ranks, names and scores, the player's own row at its rank, cheaters marked in the list and
// in the own row alike, supporters' badges and Steam players' desktop icon, a row opening the player's
// result; a quick switch of tracks never showing the earlier board, also when the earlier answers are
// held back until after the later ones; and the board walked with the keys as a keyboard player does.
#include <algorithm>
#include <vector>

#include "SocialServiceFixture.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "social/LeaderboardListEntry.h"
#include "social/LeaderboardPlayerRankGroup.h"
#include "social/PlayerStatsPopupPanel.h"
#include "ui/PopupSpawner.h"
#include "ui/TwoChoicePopupPanel.h"

namespace {

using socialtest::SocialServiceTest;

constexpr const char* MIST = "through_the_mist";
constexpr const char* EMBER = "ember_choir";

std::vector<std::string> Names(const LeaderboardPanel& board) {
    std::vector<std::string> out;
    for (const auto& row : board.leaderboardListEntries) out.push_back(row->displayNameText->text);
    return out;
}

const LeaderboardListEntry* RowOf(const LeaderboardPanel& board, const std::string& name) {
    for (const auto& row : board.leaderboardListEntries)
        if (row->displayNameText->text == name) return row.Get();
    return nullptr;
}

// The rectangle a row or its list's viewport covers on the screen.
engine::DrawRect ScreenRect(const engine::GameObject& o) {
    engine::DrawRect r;
    EXPECT_TRUE(engine::UiLayout::ScreenRectOf(o, engine::Camera::screenSize(), r));
    return r;
}

bool Inside(const engine::DrawRect& inner, const engine::DrawRect& outer) {
    const float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
           inner.y + inner.h <= outer.y + outer.h + e;
}

// The list's viewport around the rows.
const engine::GameObject* Viewport(const LeaderboardListEntry& row) {
    for (const engine::GameObject* o = row.gameObject().parent(); o; o = o->parent())
        if (const auto* scroll = o->GetComponent<engine::ScrollRect>()) return scroll->viewport.Get();
    return nullptr;
}

PlayerStatsPopupPanel* OpenStatsPopup() {
    for (const auto& p : PopupSpawner::Instance()->popups)
        if (p && p->activeSelf())
            if (auto* stats = p->GetComponent<PlayerStatsPopupPanel>()) return stats;
    return nullptr;
}

class LeaderboardServiceTest : public SocialServiceTest {
protected:
    // Thirty players on the track, "Player 1" (1,000 points) to "Player 30" (30,000 points).
    void SeedThirty(const std::string& trackId) {
        for (int i = 1; i <= 30; ++i)
            SeedPlayer("seed-" + std::to_string(i), "Player " + std::to_string(i), trackId, 1000 * i);
    }
    bool Shown(size_t rows) {
        return StepUntil([&] {
            return board->leaderboardListEntries.size() == rows &&
                   board->leaderboardPlayerRankGroup->positionText->text != "-";
        });
    }
};

TEST_F(LeaderboardServiceTest, TheTopInOrderTheOwnRankAndCheatersSupportersAndDevicesAsTheBackendTellsThem) {
    SeedThirty(MIST);
    Sql("UPDATE players SET display_name = 'Me Myself' WHERE id = $1", {playerId});
    Db().Write([&](riffline::server::storage::Session& s) {
        riffline::server::leaderboard::UpdateBest(s, "score_through_the_mist", playerId, 18500, 2);
        riffline::server::players::AddTag(s, "seed-7", "cheater");
        riffline::server::players::AddTag(s, playerId, "cheater");  // the player sees their own mark too
        riffline::server::players::AddTag(s, "seed-9", "veteran");
        riffline::server::userdata::Put(s, "seed-30", riffline::server::userdata::Kind::USER,
                                        "stats_through_the_mist",
                                        Stats(MIST, 30000, 4, 250, 240, 8, 2, 0).ToJson(), "Public");
    });
    Sql("UPDATE players SET total_value_usd_cents = 499 WHERE id = 'seed-30'", {});
    Sql("UPDATE players SET origination = 'Steam' WHERE id = 'seed-29'", {});
    const auto track = MakeTrack(MIST, "Through the Mist");
    Select(track);

    board->ShowLeaderboard();
    ASSERT_TRUE(Shown(31));
    EXPECT_EQ(board->trackTitleText->text, "Through the Mist");

    // Rank order: the best first, "#" and the 1-based rank, the score as a plain number.
    for (size_t i = 0; i < board->leaderboardListEntries.size(); ++i) {
        const LeaderboardListEntry& row = *board->leaderboardListEntries[i];
        EXPECT_EQ(row.positionText->text, "#" + std::to_string(i + 1));
        if (i > 0) {
            EXPECT_GE(std::stoi(board->leaderboardListEntries[i - 1]->bestScoreText->text),
                      std::stoi(row.bestScoreText->text));
        }
    }
    const std::vector<std::string> names = Names(*board);
    EXPECT_EQ(names[0], "Player 30");
    EXPECT_EQ(names[11], "Player 19");
    EXPECT_EQ(names[12], "Me Myself") << "18,500 ranks 13th, after Player 19 and before Player 18";
    EXPECT_EQ(board->leaderboardListEntries[0]->bestScoreText->text, "30000");

    // The player's own row: the same rank, name and score.
    const LeaderboardPlayerRankGroup& own = *board->leaderboardPlayerRankGroup;
    EXPECT_EQ(own.positionText->text, "#13");
    EXPECT_EQ(own.displayNameText->text, "Me Myself");
    EXPECT_EQ(own.bestScoreText->text, "18500");

    // The cheat mark: on exactly the tagged players, in the list and in the own row from the same tag.
    for (const auto& row : board->leaderboardListEntries) {
        const std::string& name = row->displayNameText->text;
        EXPECT_EQ(row->IsCheatMarkShown(), name == "Player 7" || name == "Me Myself") << name;
    }
    EXPECT_TRUE(own.IsCheatMarkShown());
    EXPECT_TRUE(engine::Log::Contains("Tag: title.RIFF.cheater"));
    EXPECT_TRUE(engine::Log::Contains("Tag: title.RIFF.veteran"));

    // Supporters keep their badge; Steam accounts show the desktop picture.
    EXPECT_GT(RowOf(*board, "Player 30")->badge->color.a, 0.0f);
    EXPECT_EQ(RowOf(*board, "Player 28")->badge->color.a, 0.0f);
    EXPECT_EQ(RowOf(*board, "Player 29")->device->sprite, RowOf(*board, "Player 29")->desktopIcon);
    EXPECT_EQ(RowOf(*board, "Player 28")->device->sprite, RowOf(*board, "Player 28")->mobileIcon);
    EXPECT_EQ(own.badge->color.a, 0.0f) << "the player has bought nothing";
    EXPECT_EQ(own.device->color.a, 1.0f);

    // A row opens that player's result, the score counting up to it.
    board->leaderboardListEntries[0]->ShowPlayerStats();
    PlayerStatsPopupPanel* popup = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& p : PopupSpawner::Instance()->popups)
            if (p) popup = p->GetComponent<PlayerStatsPopupPanel>();
        return popup && popup->gradeText->text == "S";
    }));
    EXPECT_EQ(popup->playerName->text, "#1 Player 30");
    EXPECT_EQ(popup->songTitleText->text, "Through the Mist");
    ui->StepSeconds(1.2);
    EXPECT_EQ(popup->scoreText->text, "30000");
    EXPECT_EQ(popup->accuracyText->text, "Accuracy\n100.0%");
    EXPECT_EQ(popup->perfectText->text, "240");

    board->CloseLeaderboard();
    ui->StepSeconds(0.5);
    EXPECT_TRUE(board->leaderboardListEntries.empty());
    EXPECT_FALSE(board->Window()->activeSelf());
}

TEST_F(LeaderboardServiceTest, SwitchingTracksQuicklyNeverShowsTheEarlierBoard) {
    SeedThirty(MIST);
    for (int i = 1; i <= 4; ++i)
        SeedPlayer("ember-" + std::to_string(i), "Ember " + std::to_string(i), EMBER, 500 * i);
    Db().Write([&](riffline::server::storage::Session& s) {
        riffline::server::leaderboard::UpdateBest(s, "score_through_the_mist", playerId, 99999, 2);
        riffline::server::leaderboard::UpdateBest(s, "score_ember_choir", playerId, 1200, 2);
    });
    const auto mist = MakeTrack(MIST, "Through the Mist");
    const auto ember = MakeTrack(EMBER, "Ember Choir");
    const std::vector<std::string> emberBoard = {"Ember 4", "Ember 3", "social-player", "Ember 2", "Ember 1"};
    Sql("UPDATE players SET display_name = 'social-player' WHERE id = $1", {playerId});

    // The earlier track's answers are held until the later board is shown.
    relay->Hold("score_through_the_mist");
    Select(mist);
    board->ShowLeaderboard();
    ASSERT_TRUE(StepUntil([&] { return relay->waiting() == 2; }));
    board->CloseLeaderboard();
    Select(ember);
    board->ShowLeaderboard();
    ASSERT_TRUE(Shown(5));
    EXPECT_EQ(Names(*board), emberBoard);
    relay->Release();
    ASSERT_TRUE(StepUntil([] { return LogCount("arrived after the board moved on; dropped") == 2; }));
    ui->StepSeconds(0.5);
    EXPECT_EQ(Names(*board), emberBoard) << "the held answers for the earlier track were dropped";
    EXPECT_EQ(board->leaderboardPlayerRankGroup->positionText->text, "#3");
    EXPECT_EQ(board->leaderboardPlayerRankGroup->bestScoreText->text, "1200");
    EXPECT_EQ(PopupSpawner::Instance()->OpenCount(), 0) << "every loading popup closed";

    // Answers in the order they were asked for, two showings in one frame: the later board alone.
    board->CloseLeaderboard();
    engine::Log::ClearCaptured();
    Select(mist);
    board->ShowLeaderboard();
    Select(ember);
    board->ShowLeaderboard();
    ASSERT_TRUE(StepUntil([] { return LogCount("arrived after the board moved on; dropped") == 2; }));
    ASSERT_TRUE(Shown(5));
    ui->StepSeconds(0.5);
    EXPECT_EQ(Names(*board), emberBoard);
    EXPECT_EQ(board->shownTrack, ember);
}

TEST_F(LeaderboardServiceTest, TheKeysWalkTheRowsEnterOpensOneAndEscapeClosesTheTopmostFirst) {
    SeedThirty(MIST);
    Db().Write([&](riffline::server::storage::Session& s) {
        riffline::server::leaderboard::UpdateBest(s, "score_through_the_mist", playerId, 500, 2);
    });
    Select(MakeTrack(MIST, "Through the Mist"));
    // Opened with Enter on the track list's button, as a keyboard player does.
    engine::Button* opener = scenes::SocialTemplates::BuildLeaderboardButton(board->gameObject().parent());
    opener->onClick.AddListener([this] { board->ShowLeaderboard(); });
    engine::EventSystem& events = engine::EventSystem::Get();
    ui->Step();
    events.SetSelected(opener, true);
    ui->Press(engine::Key::ENTER);
    ASSERT_TRUE(Shown(31));
    ASSERT_TRUE(StepUntil([] { return PopupSpawner::Instance()->OpenCount() == 0; }));
    auto rowButton = [&](size_t i) { return board->leaderboardListEntries[i]->button.Get(); };
    EXPECT_EQ(events.selected(), rowButton(0)) << "the first row takes the selection when the rows arrive";

    // Down walks the rows one by one, past the bottom of the view, which follows; Up walks back.
    for (int i = 0; i < 20; ++i) ui->Press(engine::Key::DOWN_ARROW);
    ASSERT_EQ(events.selected(), rowButton(20));
    EXPECT_TRUE(events.showSelection()) << "a selection moved with the keys is drawn";
    const engine::GameObject* view = Viewport(*board->leaderboardListEntries[20]);
    ASSERT_NE(view, nullptr);
    ui->Step();
    EXPECT_TRUE(Inside(ScreenRect(board->leaderboardListEntries[20]->gameObject()), ScreenRect(*view)));
    EXPECT_FALSE(Inside(ScreenRect(board->leaderboardListEntries[0]->gameObject()), ScreenRect(*view)))
        << "the list scrolled";
    ui->Press(engine::Key::UP_ARROW);
    ASSERT_EQ(events.selected(), rowButton(19));

    // Enter opens the selected row's result.
    ui->Press(engine::Key::ENTER);
    PlayerStatsPopupPanel* popup = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        popup = OpenStatsPopup();
        return popup && popup->playerName->text == "#20 Player 11";
    }));

    // Escape closes the popup alone; the selection comes back to the row it was on.
    ui->Press(engine::Key::ESCAPE);
    ASSERT_TRUE(StepUntil([] { return OpenStatsPopup() == nullptr; }));
    ui->StepSeconds(0.3);
    EXPECT_TRUE(board->Window()->activeSelf()) << "the board stays under the popup that closed";
    EXPECT_EQ(events.selected(), rowButton(19));
    ui->Press(engine::Key::DOWN_ARROW);
    EXPECT_EQ(events.selected(), rowButton(20));

    // The next Escape closes the board, without asking to quit, and the keys are back on its button;
    // the one after that asks.
    ui->Press(engine::Key::ESCAPE);
    ui->StepSeconds(0.5);
    EXPECT_FALSE(board->Window()->activeSelf());
    EXPECT_TRUE(board->leaderboardListEntries.empty());
    EXPECT_EQ(PopupSpawner::Instance()->OpenCount(), 0) << "no quit prompt";
    EXPECT_EQ(events.selected(), opener);
    EXPECT_TRUE(events.showSelection());
    ui->Press(engine::Key::ESCAPE);
    EXPECT_NE(dynamic_cast<TwoChoicePopupPanel*>(PopupSpawner::Instance()->Topmost()), nullptr);
}

}  // namespace
