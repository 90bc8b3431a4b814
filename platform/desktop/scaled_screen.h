// The game's screen shown scaled up where the library cannot scale it:
// classic SDL 1.2 has no scaling of its own. The game draws on a surface
// of its own size, in the video surface's format, and each update is
// copied onto the window with every game pixel made a scale by scale
// square, as the window is scale times the game's size. Only what
// changed since the window last showed the game's screen is copied and
// sent to the display: the game updates the whole screen after every key,
// and four times its pixels would cost four times as long to send.
#ifndef ZORVIK_PLATFORM_DESKTOP_SCALED_SCREEN_H
#define ZORVIK_PLATFORM_DESKTOP_SCALED_SCREEN_H

#include <SDL.h>

// Sets the video mode scale times width by height and returns a new
// surface of width by height in its format for the game to draw on; the
// caller owns it. Beside it, this file keeps a second such surface, the
// game's screen as the window shows it, until the next call (SDL_Quit
// does not free it; the process's end does). With a paletted video
// surface, whose palette the game's surface could not follow, the mode is
// set again at width by height and SDL's video surface itself returned.
// Null when SDL refuses, with the reason in SDL_GetError.
SDL_Surface* OpenScaledScreen(int width, int height, int bits_per_pixel, Uint32 flags, int scale);

// How many window pixels a side each pixel of screen covers: the video
// surface's width over screen's, 1 when screen is the video surface.
int ScreenScale(const SDL_Surface* screen);

// Copies the area of from (in from's pixels, inside it) onto to, each
// pixel a scale by scale square at scale times its place. Both surfaces
// have the same pixel format, and to holds scale times from's size. Locks
// and unlocks them as SDL asks; allocates nothing.
void CopyScaledUp(SDL_Surface* from, const SDL_Rect& area, int scale, SDL_Surface* to);

// The smallest rectangle inside area holding every pixel in which from
// and shown, two surfaces of the same size and format, differ; w and h 0
// when none does. Allocates nothing.
SDL_Rect ChangedPart(SDL_Surface* from, const SDL_Rect& area, SDL_Surface* shown);

// Shows the area (x, y, w by h pixels of screen, all four 0 for the whole)
// in the window: SDL_UpdateRect when screen is the video surface. Else
// only the part of the area that differs from what the window shows
// (ChangedPart) is copied up and sent to the display. A request for the
// whole screen is always answered by one SDL_UpdateRects, of that part
// or of no rectangle (which still waits for the display to take what
// came before), so that it still shows as one; a smaller one by
// SDL_UpdateRect of that part, or by nothing.
void ShowScaledArea(SDL_Surface* screen, Sint32 x, Sint32 y, Sint32 w, Sint32 h);

#endif
