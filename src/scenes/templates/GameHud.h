// The interface of the "Game" scene, built from assets/game/hud.json: the counters and bars beside the
// playfield, the progress line, the precision comment, the track announcement, the victory display,
// the pause button and the pause overlay with its counts and buttons. Returns the components the scene
// wires to its channels and to the conductor.
#pragma once

#include "core/GameRuleSetting.h"
#include "kit/GameLayout.h"
#include "kit/HudLayout.h"

class AccuracyText;
namespace Vellum::Music {
class HitErrorBar;
}
class MultiplierText;
class PausePanel;
class PrecisionCommentText;
class ProgressBar;
class ScoreText;
class StatsBar;
class StreakText;
class TrackAnnounceText;
class VictoryPanel;

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace scenes {

struct GameHud {
    engine::GameObject* canvas = nullptr;       // the counters' canvas (key labels go here too)
    engine::GameObject* pauseCanvas = nullptr;  // above the counters
    ScoreText* score = nullptr;
    StreakText* streak = nullptr;
    MultiplierText* multiplier = nullptr;
    PrecisionCommentText* comment = nullptr;
    AccuracyText* accuracy = nullptr;
    ProgressBar* progress = nullptr;
    StatsBar* health = nullptr;
    StatsBar* mana = nullptr;
    engine::Text* specialStatus = nullptr;         // ×8 and the seconds left of the special mode
    engine::Button* specialButton = nullptr;       // requests the special mode
    engine::GameObject* depletedNotice = nullptr;  // "Health depleted!", hidden until then
    TrackAnnounceText* announce = nullptr;
    VictoryPanel* victory = nullptr;
    engine::GameObject* artwork = nullptr;
    engine::GameObject* pausePanel = nullptr;  // the overlay, hidden at the start
    PausePanel* pauseControls = nullptr;
    engine::Text* countdown = nullptr;  // the 3-2-1 before a resumed play runs again, hidden until then
    engine::Text* practice = nullptr;   // what a practice play is (rate, start, loop), hidden otherwise
    Vellum::Music::HitErrorBar* hitErrorBar = nullptr;  // under the playfield (hidden by its setting)
    engine::Text* replayLabel = nullptr;                // "Replay" while a replay plays; hidden otherwise

    static GameHud Build(const HudLayout& hud, const GameLayout& layout, const GameRuleSetting& rules);

    // An interface object with a rect transform at `pos` of size `size` under `parent`.
    static engine::GameObject* UiObject(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                        engine::Vector2 size);
    // A label placed, sized, coloured and set in the font of `element`.
    static engine::Text* Label(const char* name, engine::GameObject* parent, const HudElement& element,
                               const std::string& text);
};

}  // namespace scenes
