// The real game on the headless backend, with its own data folder and, when a test needs
// special levels, its own content folder (the shipped settings and templates plus the test's
// level files).
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/game/PlaytestDriver.h"
#include "board/GridManager.h"
#include "composition/GameBootstrap.h"
#include "game/GameManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

// The names of the analytics events logged so far, in order.
inline std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (const auto& r : Engine::Analytics::Client::Shared().Records()) {
        if (r.Kind == Engine::Analytics::RecordKind::Event) names.push_back(r.Name);
    }
    return names;
}

class GameTest : public ::testing::Test {
protected:
    GameTest() : backend(runtime), driver(runtime, backend), data("data") { Engine::Log::SetEcho(false); }
    ~GameTest() override { runtime.Shutdown(); }

    // Boots the shipped game, or a content folder made of the shipped settings and templates and
    // these level files (scene name -> file text).
    void Boot(const std::map<std::string, std::string>& levels = {}) {
        fs::path contentDir = ShippedContentDir();
        if (!levels.empty()) {
            content.emplace("content");
            contentDir = content->Path();
            for (const char* sub : {"settings", "templates", "platform", "particles"}) {
                if (fs::exists(ShippedContentDir() / sub))
                    fs::copy(ShippedContentDir() / sub, contentDir / sub, fs::copy_options::recursive);
            }
            fs::create_directories(contentDir / "scenes");
            fs::copy(ShippedContentDir() / "scenes" / "GameScene.scene", contentDir / "scenes" / "GameScene.scene");
            for (const auto& [name, text] : levels) WriteText(contentDir / "scenes" / (name + ".scene"), text);
            if (!gameSettings.empty()) {
                fs::path file = contentDir / "settings" / "GameSettings.json";
                nlohmann::json settings = nlohmann::json::parse(ReadText(file));
                for (const auto& [key, value] : gameSettings) settings[key] = value;
                WriteText(file, settings.dump(2));
            }
        }
        GameConfig config{contentDir, data.Path(), developmentBuild, deterministicServices};
        config.workerThreads = workerThreads;
        config.checkLevelsAtStart = checkLevelsAtStart;
        booted = BootGame(runtime, config);
        ASSERT_TRUE(booted.Ok()) << (booted.errors.empty() ? "" : booted.errors.front());
    }

    // Runs until the board takes input.
    void UntilPlay() { driver.Until(GameState::WAITING_INPUT, "until WAITING_INPUT"); }

    GameManager& Game() {
        GameManager* gm = driver.Manager();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }
    GridManager* Grid() {
        Engine::GameObject* g = runtime.FindWithTag("Grid");
        return g ? g->GetComponent<GridManager>() : nullptr;
    }
    fs::path SaveFile() const { return data.Path() / "Game" / "game.json"; }

    Engine::Runtime runtime;
    Engine::HeadlessBackend backend;
    PlaytestDriver driver;
    TempFolder data;
    std::optional<TempFolder> content;
    bool developmentBuild = false;
    bool deterministicServices = true;  // false: the services as the window and the page boot them
    bool workerThreads = GameConfig{}.workerThreads;  // as the build boots the game
    bool checkLevelsAtStart = true;  // false: each level parsed as it loads, as the page boots
    // Tuning values a test pins, over the shipped GameSettings (for a test's own content only).
    std::map<std::string, nlohmann::json> gameSettings;
    BootResult booted;  // of the last Boot()
};
