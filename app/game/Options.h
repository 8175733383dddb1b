// Command-line options of the game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

struct GameOptions {
    bool headless = false;
    bool dev = false;
    std::string dataDir;         // empty: the desktop's user-data folder
    std::string contentDir;      // empty: the shipped content
    std::string script;          // headless: a script file, or "-" for standard input
    std::string trace;           // headless: a trace file, or "-" for standard output
    std::string screenshot;      // render one frame to this PNG without a display, then stop
    int width = 1080;
    int height = 2400;
    std::optional<Engine::Rect> safeArea;
    std::optional<float> scale;  // window scale; default fits the desktop
    double maxSeconds = 120;
    long long frames = 0;        // window: stop after this many frames (0: run until closed)
    bool help = false;
    std::string example;         // start on a kit example screen: analytics, crashreport, ...
    std::string daily;           // start on the daily order of this date (YYYY-MM-DD), also taken as today
};

struct ParsedOptions {
    std::optional<GameOptions> options;
    std::string error;  // names the argument at fault
};

ParsedOptions ParseGameOptions(const std::vector<std::string>& args);
std::string GameUsage(const std::string& program);
