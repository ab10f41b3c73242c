// The game's scenes, registered by name: "Intro", "Menu" and "Game". Each builder creates the
// scene's objects, sets their authored fields from assets/ and wires the channels.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

// Registers every scene builder with the scene manager; safe to call more than once.
void RegisterAll();

void BuildIntro(engine::Scene& scene);
void BuildMenu(engine::Scene& scene);
void BuildGame(engine::Scene& scene);

// Creates the application shell with its authored fields (done by "Intro", the first scene).
void CreateGameManager();

}  // namespace scenes
