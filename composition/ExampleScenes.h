// The kit's example screens: scenes of their own, reached from the development menu or started
// directly with --example NAME. Each carries the global services it needs, so it works as the
// first scene of a run, and a button back to the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "composition/GameSceneBuilder.h"
#include "platform/engine/Engine.h"

// The playtest name of every example screen's way back to the game.
inline constexpr const char* BUTTON_EXAMPLE_BACK = "example_back";

struct ExampleScreen {
    std::string option;   // --example NAME
    std::string scene;    // its scene name in the build list
    std::string caption;  // its button in the development menu
    // Builds the screen's own objects under the screen's card.
    std::function<void(Engine::Runtime&, Engine::GameObject* card)> build;
};

const std::vector<ExampleScreen>& ExampleScreens();
const ExampleScreen* FindExampleByOption(const std::string& option);
const ExampleScreen* FindExampleByScene(const std::string& scene);
// "analytics, crashreport", for messages.
std::string ExampleOptionList();
// The example scenes' paths, added to the build list.
std::vector<std::string> ExampleScenePaths();

void BuildExampleScene(Engine::Runtime& runtime, const ExampleScreen& example, const GameContent& content);
// One button per example at the foot of the development menu.
void AddExampleButtons(Engine::Runtime& runtime);
