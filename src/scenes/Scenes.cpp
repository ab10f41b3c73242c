#include "scenes/Scenes.h"

#include "core/AssetPaths.h"
#include "core/GameManager.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace scenes {

void RegisterAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Quillon::SO::SharedAssets::LoadDefinitions(AssetPaths::Root() / "game" / "shared-values.json");
    engine::SceneManager::Register("Intro", BuildIntro);
    engine::SceneManager::Register("Menu", BuildMenu);
    engine::SceneManager::Register("Game", BuildGame);
}

void CreateGameManager() {
    engine::GameObject* obj = engine::GameObject::Create("GameManager");
    auto* shell = obj->AddComponent<GameManager>();
    shell->isDebug = false;
    shell->gameBuildNumber = 1;
    if (auto rules = GameRuleSetting::Load(AssetPaths::Root() / "game" / "rules.json")) shell->gameRuleSetting = *rules;
}

}  // namespace scenes
