// Pictures converted to the screen's pixel format. SDL 1.2 blits fast
// only between surfaces of one format; a picture as IMG_Load returns it
// (RGB or RGBA bytes) is blended channel by channel at every blit.
#ifndef ZORVIK_GAME_DISPLAY_FORMAT_H
#define ZORVIK_GAME_DISPLAY_FORMAT_H

#include <SDL.h>

// A new surface in the screen's format (SDL_DisplayFormat) holding
// picture's pixels; picture is freed. When the conversion fails, picture
// itself, unchanged. The caller owns the result. Needs the video mode set.
SDL_Surface* ToDisplayFormat(SDL_Surface* picture);

// The same with the screen's channel order and a per-pixel alpha channel
// (SDL_DisplayFormatAlpha), for pictures whose alpha must be kept.
SDL_Surface* ToDisplayFormatAlpha(SDL_Surface* picture);

#endif
