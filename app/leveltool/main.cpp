// sushi-levels: validates, solves and tabulates the game's level files.
#include <iostream>

#include "app/leveltool/LevelTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunLevelTool(args, std::cout, std::cerr);
}
