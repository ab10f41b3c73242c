// The social screens and their templates, placed from assets/ui/social.json: the leaderboard of the
// selected track (rows, the player's own row) and the news with its list rows and detail, plus the
// buttons that open them. Each builder creates the objects under `parent` and returns the component with
// its fields set; the scene wires the buttons to the panels and sets the stats popup's template on its
// popup spawner.
#pragma once

#include "engine/runtime/Template.h"
#include "kit/HudLayout.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class LeaderboardPanel;
class NewsPanel;
class PlayerStatsPopupPanel;

namespace scenes {

struct SocialTemplates {
    // The shipped layout of the social screens, read once.
    static const HudLayout& Layout();

    static LeaderboardPanel* BuildLeaderboardPanel(engine::GameObject* canvas);
    static NewsPanel* BuildNewsPanel(engine::GameObject* canvas);
    // The button that opens the selected track's leaderboard, on the track list's window.
    static engine::Button* BuildLeaderboardButton(engine::GameObject* window);
    // The button that opens the news, in the top bar.
    static engine::Button* BuildNewsButton(engine::GameObject* bar);
    // Another player's result: the template the scene sets as its spawner's playerStatsPopupTemplate.
    static engine::TemplateRef PlayerStatsPopupTemplate();
};

}  // namespace scenes
