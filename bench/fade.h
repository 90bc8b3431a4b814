// The board's fade-in as the game does it, for the programs that measure
// the game against the least work the same picture needs.
#ifndef ZORVIK_BENCH_FADE_H
#define ZORVIK_BENCH_FADE_H

#include <SDL.h>

// Passes of the fade: alpha 0, 15, ..., 240, then 255.
inline constexpr int kFadePasses = 18;

// Blits picture over the whole screen 18 times with SDL_SetAlpha alpha
// 0, 15, ..., 240, 255, updating the whole screen after each blit. The
// picture's alpha setting is left at SDL_SRCALPHA 255. Frees nothing.
void FadeIn(SDL_Surface* screen, SDL_Surface* picture);

// IMG_Load of path, converted with SDL_DisplayFormat (the loaded surface
// freed at once): a new surface in the screen's pixel format that the
// caller frees. Null with the reason in SDL_GetError when either fails.
SDL_Surface* LoadInDisplayFormat(const char* path);

#endif
