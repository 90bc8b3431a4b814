// Tries the font module's line input by hand: opens a window, shows a
// prompt, reads a line with FontReadLine and prints it on standard output.
// Run it from the folder that holds 14P_Copperplate_Blue.png (data/), or
// pass the picture's path as the only argument.
#include <cstdio>
#include <cstdlib>

#include "SDL_image.h"
#include "font.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 120;
constexpr Sint32 kMargin = 16;
constexpr Sint32 kPromptY = 20;
constexpr Sint32 kInputY = 60;
constexpr size_t kCapacity = 64;

}  // namespace

int main(int argc, char** argv) {
    const char* font_path = argc > 1 ? argv[1] : "14P_Copperplate_Blue.png";
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Could not initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    SDL_Surface* screen = SDL_SetVideoMode(kWidth, kHeight, 0, SDL_ANYFORMAT);
    if (screen == nullptr) {
        std::fprintf(stderr, "Couldn't create a surface: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* font = IMG_Load(font_path);
    if (font == nullptr) {
        std::fprintf(stderr, "font didnt load: %s\n", SDL_GetError());
        return 1;
    }
    FontUseDefault(font);
    SDL_WM_SetCaption("Line input", "Line input");
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 230, 224, 208));
    FontDrawText(screen, kMargin, kPromptY, "Type a line, then press Return:");
    SDL_UpdateRect(screen, 0, 0, 0, 0);

    char line[kCapacity] = "";
    FontReadLine(screen, kMargin, kInputY, kWidth - 2 * kMargin, line, sizeof line);
    std::puts(line);
    SDL_FreeSurface(font);
    return 0;
}
