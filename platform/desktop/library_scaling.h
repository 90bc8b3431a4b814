// Scaling left to sdl12-compat, the SDL 1.2 made over SDL 2 (or over
// sdl2-compat on SDL 3). It scales the game's screen onto a larger window
// itself, maps the pointer back to the screen's pixels and reads how from
// its hints, environment variables it looks up when the video mode is
// set:
// - SDL12COMPAT_SCALE_METHOD=nearest: whole pixels, never smoothed;
// - SDL12COMPAT_WINDOW_SCALING: the window's size over the screen's;
// - SDL12COMPAT_HIGHDPI=1: on SDL 2 under Wayland, a window backed by as
//   many pixels as the output shows it on, rather than one the compositor
//   blurs up.
#ifndef ZORVIK_PLATFORM_DESKTOP_LIBRARY_SCALING_H
#define ZORVIK_PLATFORM_DESKTOP_LIBRARY_SCALING_H

// Whether the SDL 1.2 loaded is sdl12-compat, which numbers its versions
// from 1.2.50 on; classic SDL ends at 1.2.15.
bool LibraryScalesItself();

// Before SDL_SetVideoMode, for scale above 1 on sdl12-compat, with driver
// SDL_VideoDriverName's answer and output_scale the Wayland output's own
// scale (1 elsewhere): sets the hints that make every game pixel a scale
// by scale square of device pixels. Each is set only where the player
// has not set it already.
void AskLibraryToScale(int scale, const char* driver, int output_scale);

#endif
