// Loading the game's pictures from files.
#ifndef ZORVIK_GAME_PICTURE_FILE_H
#define ZORVIK_GAME_PICTURE_FILE_H

#include <SDL.h>

// The picture at path as IMG_Load returns it: a new surface the caller
// owns and frees, or null with the reason in SDL_GetError. A PNG file
// whose chunks end before the closing IEND chunk is refused before
// IMG_Load sees it: SDL_image 1.2 does not check its reads and would
// parse stale bytes of such a file without end.
SDL_Surface* LoadPicture(const char* path);

#endif
