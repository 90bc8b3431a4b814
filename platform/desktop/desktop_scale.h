// The scale a desktop asks of its programs: how many screen pixels a side
// one pixel of a picture drawn for a plain 96-dpi screen should cover.
// HiDPI desktops say so in two ways: under X11, GNOME, KDE and Xfce put
// the font resolution Xft.dpi in the server's resource database (96 at
// scale 1, 192 at scale 2); a Wayland compositor gives each output a
// whole-number scale. Scales here are whole numbers: a game pixel
// covering one and a half screen pixels could not be one colour.
#ifndef ZORVIK_PLATFORM_DESKTOP_DESKTOP_SCALE_H
#define ZORVIK_PLATFORM_DESKTOP_DESKTOP_SCALE_H

// The whole scale of a resolution in dots per inch, rounded down (144 is
// 1), between 1 and largest; 1 for anything that is not a number.
int ScaleFromDpi(double dots_per_inch, int largest);

// The scale that resources, a resource database's text as xrdb loads it
// ("Xft.dpi: 192" among other lines), gives through Xft.dpi, between 1
// and largest; 1 when resources is null or sets no Xft.dpi.
int ScaleFromXResources(const char* resources, int largest);

// The desktop's scale, between 1 and largest, for the SDL video driver
// named driver (SDL_VideoDriverName's answer, after SDL_Init):
// - "x11": Xft.dpi of the server that DISPLAY names, read through a
//   connection of its own, closed again;
// - "wayland": the largest scale of the outputs of the compositor that
//   WAYLAND_DISPLAY names, read likewise; SDL 3 neither reports it to
//   sdl12-compat nor applies it;
// - anything else (the dummy driver among them): 1.
// Also 1 when the server cannot be reached. Leaves SDL's connections
// alone.
int DesktopScale(const char* driver, int largest);

#endif
