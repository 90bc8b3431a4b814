// What Emscripten's SDL 1.2 implements but its headers leave out; every
// file of the web build is compiled with this header first.
#ifndef ZORVIK_PLATFORM_WEB_SDL_DECLARATIONS_H
#define ZORVIK_PLATFORM_WEB_SDL_DECLARATIONS_H

#ifdef __cplusplus
#include <SDL.h>

// The keyboard's state by SDL key code, as SDL 1.2 declares it.
extern "C" Uint8* SDL_GetKeyState(int* key_count);
#endif

#endif
