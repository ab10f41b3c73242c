#include "gameplay/GameBackground.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "records/Track.h"

void GameBackground::Awake() {
    if (!spriteView) spriteView = GetComponent<engine::SpriteRenderer>();
}

bool GameBackground::NeedsNotchScale(float ratio) {
    return std::abs(ratio - 2.164251f) < 0.1f || std::abs(ratio - 2.1653333f) < 0.1f;
}

void GameBackground::Start() {
    if (GameManager* shell = GameManager::Instance(); shell && spriteView) {
        // A world without a picture keeps the authored one rather than showing nothing.
        if (shell->selectedTrack && shell->selectedTrack->world && shell->selectedTrack->world->backgroundSprite)
            spriteView->sprite = shell->selectedTrack->world->backgroundSprite;
    }
    const engine::Vector2 screen = engine::Camera::screenSize();
    const float ratio = screen.y > 0 ? screen.x / screen.y : 0.0f;
    if (NeedsNotchScale(ratio)) transform().SetLocalScale({NOTCH_SCALE, NOTCH_SCALE, 1});
}
