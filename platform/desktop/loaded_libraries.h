// Keeping the libraries that the window set-up loaded in memory until the
// process ends.
//
// At exit, SDL_Quit unloads the graphics driver it loaded for the window.
// SDL 3, under the compatibility libraries as a Wayland client, does so
// while Mesa's software renderer still has worker threads winding down:
// one of them then runs on in code that is no longer mapped, and the game
// dies of SIGSEGV after its last line, its exit status lost.
#ifndef ZORVIK_GAME_LOADED_LIBRARIES_H
#define ZORVIK_GAME_LOADED_LIBRARIES_H

// Right after SDL_SetVideoMode: marks every shared library loaded so far
// never to be unmapped (RTLD_NODELETE). A later dlclose still drops its
// count and SDL still shuts down as before; only the code stays where it
// is until the process ends. Loads no library.
void KeepLoadedLibrariesMapped();

#endif
