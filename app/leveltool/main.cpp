// sushi-levels: validates, solves and tabulates the game's level files.
#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/leveltool/LevelTool.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The tool makes and drops a search's tables thousands of times; kept in the heap rather
    // than mapped and unmapped each time, their pages are reused instead of faulted in anew.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunLevelTool(args, std::cout, std::cerr);
}
