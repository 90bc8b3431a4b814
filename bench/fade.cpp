/*
 * Fades a picture in by blending it over what the earlier passes left on the screen, and loads
 * pictures in the display's format.
 */
#include "fade.h"

#include "SDL_image.h"

namespace {

constexpr int kFadeStep = 15;

}  // namespace

void FadeIn(SDL_Surface* screen, SDL_Surface* picture) {
    for (int pass = 0; pass < kFadePasses; ++pass) {
        const int alpha = pass == kFadePasses - 1 ? SDL_ALPHA_OPAQUE : pass * kFadeStep;
        SDL_SetAlpha(picture, SDL_SRCALPHA, static_cast<Uint8>(alpha));
        SDL_Rect whole{0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so it
        // gets a copy.
        SDL_Rect target = whole;
        SDL_BlitSurface(picture, &whole, screen, &target);
        SDL_UpdateRect(screen, 0, 0, 0, 0);
    }
}

SDL_Surface* LoadInDisplayFormat(const char* path) {
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr) {
        return nullptr;
    }
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    // Freed whether or not the conversion worked; a null result goes on to the caller.
    SDL_FreeSurface(loaded);
    return converted;
}
