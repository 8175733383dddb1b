// The least an SDL2 program can do to show frames: open a 1080x2400 window with the software
// renderer, clear it and present it, and quit. The start-up and memory yardstick with no
// arguments (one frame); with a number N it presents N frames at 60 per second, sleeping
// between them, the yardstick of an idle window's CPU.
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1080, 2400, 0);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        SDL_SetRenderDrawColor(renderer, 90, 60, 40, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        double due = static_cast<double>(i + 1) / 60.0;
        double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
        if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000.0));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
