// The headless playtest script: one command per line, '#' starts a comment.
//
//   wait S                 advance S seconds
//   until STATE            advance until the game state is STATE (a GameState name); fails after 30 s
//   swipe X Z DIR          when the board takes input, press at the world point (X, 0, Z), move
//                          one cell's length toward left/right/up/down over 0.1 s, release
//   drag X1 Y1 X2 Y2 S     a raw pointer drag in pixels from the lower-left corner over S seconds
//   tap NAME               press the named button once it is shown, takes input and lies
//                          uncovered; fails after 5 s
//   key NAME               press a key (Tab, Left, Right, Up, Down, Return, Space, H, ...)
//   shot FILE              render the current frame to a PNG
//   ad close|click|reward  act on the full-screen ad that is showing: close it, click it, let its
//                          reward arrive now
//   ad wait                advance until a full-screen ad shows; fails after 30 s
//   ad next FORMAT ANSWER  the network's answer to the next load of FORMAT (banner, interstitial,
//                          rewarded, rewarded_interstitial, app_open): fill, nofill [CODE], failshow
//   network off|on         the device loses or regains network reachability
//   pause / resume         the app goes to the background and comes back: the pause
//                          notification runs and game time stands still until resume
//   quit                   stop here
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/SwipeDirection.h"
#include "game/GameState.h"

struct ScriptCommand {
    enum class Kind { Wait, Until, Swipe, Drag, Tap, Key, Shot, Pause, Resume, Quit, Ad, Network };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;
    GameState state = GameState::LOADING;
    float x = 0, z = 0;
    SwipeDirection direction = SwipeDirection::LEFT;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;  // button name or file; for ad: close, click, reward, wait or next
    std::string format;   // ad next: the format's name
    std::string answer;   // ad next: fill, nofill or failshow
    int code = 3;         // ad next nofill: the error code
    bool on = true;       // network: reachable
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "line N: ..." when the script is unusable
};

ParsedScript ParseScript(const std::string& text);
