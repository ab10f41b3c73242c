// The news on the title service started in process with the demo title's three items: rows in the order
// received with dates in the player's short form, the first selected and shown; a press selects one row
// alone and shows its body, the keys walk the rows; opening again asks nothing more, Escape closes it;
// a failed request shows "Error" once.
#include "SocialServiceFixture.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "social/NewsListEntry.h"
#include "ui/Localization.h"

namespace {

using socialtest::SocialServiceTest;

TEST_F(SocialServiceTest, NewsRowsInOrderOnePressSelectsOneAndTheNewsAreAskedForOnce) {
    news->ShowNewsPopup();
    ASSERT_TRUE(StepUntil([&] { return news->newsListEntries.size() == 3; }));
    const char* titles[] = {"Leaderboards are open", "New track: Through the Mist", "Welcome to Riffline"};
    const char* dates[] = {"1/20/26", "1/12/26", "1/5/26"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(news->newsListEntries[i]->titleText->text, titles[i]);
        EXPECT_EQ(news->newsListEntries[i]->dateText->text, dates[i]);
        EXPECT_EQ(news->newsListEntries[i]->isSelected(), i == 0);
    }
    EXPECT_EQ(news->titleText->text, titles[0]);
    EXPECT_EQ(news->dateText->text, "1/20/26");

    news->newsListEntries[2]->button->onClick.Invoke();
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(news->newsListEntries[i]->isSelected(), i == 2);
    EXPECT_EQ(news->newsListEntries[0]->background->color, engine::Color::White());
    EXPECT_EQ(news->newsListEntries[2]->background->color, news->newsListEntries[2]->selectedColor);
    EXPECT_EQ(news->titleText->text, "Welcome to Riffline");
    EXPECT_NE(news->bodyText->text.find("Pick a world"), std::string::npos);

    // The keys walk the rows from the one chosen, each showing its item.
    ui->Press(engine::Key::UP_ARROW);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(news->newsListEntries[i]->isSelected(), i == 1);
    EXPECT_EQ(news->titleText->text, titles[1]);
    EXPECT_EQ(engine::EventSystem::Get().selected(), news->newsListEntries[1]->button.Get());
    EXPECT_TRUE(engine::EventSystem::Get().showSelection());

    news->CloseNewsPopup();
    ui->StepSeconds(0.5);
    EXPECT_FALSE(news->Window()->activeSelf());
    news->ShowNewsPopup();
    ui->StepSeconds(0.5);
    EXPECT_EQ(relay->Count("/Client/GetTitleNews"), 1);
    EXPECT_EQ(news->newsListEntries.size(), 3u) << "the list built earlier stays";

    // Escape closes the news before it asks to quit.
    ui->Press(engine::Key::ESCAPE);
    ui->StepSeconds(0.5);
    EXPECT_FALSE(news->Window()->activeSelf());
    EXPECT_EQ(ui->spawner().OpenCount(), 0) << "no quit prompt";
}

TEST_F(SocialServiceTest, AFailedNewsRequestShowsErrorAndIsNotRepeated) {
    PlayFabClient::ForgetSession();  // the service refuses a call without a session
    news->ShowNewsPopup();
    ASSERT_TRUE(StepUntil([&] { return news->titleText->text == "Error"; }));
    EXPECT_EQ(news->bodyText->text, "Error");
    EXPECT_TRUE(news->newsListEntries.empty());
    news->CloseNewsPopup();
    ui->StepSeconds(0.5);
    news->ShowNewsPopup();
    ui->StepSeconds(0.5);
    EXPECT_EQ(news->titleText->text, "Error") << "not asked again while the scene lives";
}

}  // namespace
