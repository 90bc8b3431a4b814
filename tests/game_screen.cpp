/*
 * Opens SDL's screen for a test and reads its pixels back through the surface's own format, so
 * results compare as 8-bit channels at whatever depth was asked for.
 */
#include "game_screen.h"

#include "geometry.h"
#include "screen_setup.h"
#include "test_pictures.h"

Shown ShownAt(const SDL_Surface* surface, int x, int y) {
    Shown shown{};
    SDL_GetRGB(ReadPixel(surface, x, y), surface->format, &shown.red, &shown.green, &shown.blue);
    return shown;
}

// Exact, with no tolerance: a colour rounded by a 16-bit format may differ from the Rgb it was
// drawn with.
bool Same(const Shown& shown, const Rgb& rgb) {
    return shown.red == rgb.red && shown.green == rgb.green && shown.blue == rgb.blue;
}

// On failure screen is untouched if SDL_Init failed, null if the mode was refused.
testing::AssertionResult OpenGameScreen(int bits_per_pixel, SDL_Surface*& screen) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return testing::AssertionFailure() << "SDL_Init: " << SDL_GetError();
    }
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, bits_per_pixel, SDL_SWSURFACE);
    if (screen == nullptr) {
        return testing::AssertionFailure() << "SDL_SetVideoMode: " << SDL_GetError();
    }
    if (screen->format->BitsPerPixel != bits_per_pixel) {
        return testing::AssertionFailure() << "asked for " << bits_per_pixel << " bits, got "
                                           << int{screen->format->BitsPerPixel};
    }
    PrepareScreen(screen);
    return testing::AssertionSuccess();
}
