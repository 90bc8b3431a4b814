/*
 * Builds a fixed palette of a colour cube, two menu greys and a grey ramp, and readies a surface
 * by installing it where the surface has a palette and then clearing to black.
 */
#include "screen_setup.h"

#include "game.h"

namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeStep = 255 / (kCubeLevels - 1);  // 51
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;
constexpr int kRampSize = kPaletteSize - kCubeSize - 2;  // after the two menu greys

constexpr SDL_Color Colour(int red, int green, int blue) {
    return {static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue), 0};
}

constexpr SDL_Color Colour(const Rgb& rgb) { return Colour(rgb.red, rgb.green, rgb.blue); }

}  // namespace

std::array<SDL_Color, kPaletteSize> GamePalette() {
    std::array<SDL_Color, kPaletteSize> palette{};
    int entry = 0;
    for (int red = 0; red < kCubeLevels; ++red) {
        for (int green = 0; green < kCubeLevels; ++green) {
            for (int blue = 0; blue < kCubeLevels; ++blue) {
                // Blue varies fastest: red 1, green 0, blue 2 lands in entry 38 as (51, 0, 102).
                palette[entry++] = Colour(red * kCubeStep, green * kCubeStep, blue * kCubeStep);
            }
        }
    }
    palette[entry++] = Colour(kMenuGrey);
    palette[entry++] = Colour(kMenuLitGrey);
    for (int step = 1; step <= kRampSize; ++step) {
        // Dividing by one more than the ramp's size keeps the last step below 255, which the
        // cube's white already supplies.
        const int level = step * 255 / (kRampSize + 1);
        palette[entry++] = Colour(level, level, level);
    }
    return palette;
}

void PrepareScreen(SDL_Surface* screen) {
    if (screen->format->palette != nullptr) {
        std::array<SDL_Color, kPaletteSize> palette = GamePalette();
        SDL_SetPalette(screen, SDL_LOGPAL | SDL_PHYSPAL, palette.data(), 0, kPaletteSize);
    }
    // Done after the palette is set, since SDL_MapRGB looks black up in it.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
}
