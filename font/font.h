// Bitmap font: text drawn with glyphs cut out of a picture.
//
// A font picture is an ordinary SDL surface whose top pixel row (row 0)
// carries magenta marker runs. The glyph of character code c (33 and up,
// no gaps) is the stretch of columns between marker run c - 33 and run
// c - 32; rows 1 to height - 1 are its pixels. The bottom-left pixel's
// value is the background and becomes the picture's colour key.
//
// The module never loads or frees a picture: the caller owns the surface
// and keeps it alive while the font is used. It allocates nothing except
// the one strip surface that FontReadLine makes and frees again.
// Everything runs on the caller's thread; nothing is locked.
#ifndef ZORVIK_FONT_FONT_H
#define ZORVIK_FONT_FONT_H

#include <SDL.h>

#include <cstddef>

// Room for 256 marker runs, a start and an end column each.
inline constexpr int kMaxMarkerRuns = 256;
inline constexpr int kMarkerEdgeCount = 2 * kMaxMarkerRuns;

// A scanned font picture.
struct BitmapFont {
    // The font picture. Borrowed: the module never frees it.
    SDL_Surface* surface;
    // Entry 2k: first column of run k. Entry 2k + 1: first column after
    // run k, or W - 1 for a run that reaches the last column. A scan
    // writes entries 0 to 2R - 1 only; later entries keep what they held.
    Sint32 marker_edges[kMarkerEdgeCount];
    // The picture's height in pixels, marker row included.
    Sint32 height;
    // R, the number of runs the last scan recorded (0 to 256). Glyph code
    // c exists when 33 <= c <= 31 + R; other codes (the space apart) draw
    // nothing and advance by 0.
    Sint32 run_count;
};

// Pixel value at column x, row y of a surface of 1 to 4 bytes per pixel.
// 3-byte pixels are returned as SDL_MapRGB of their colour; other depths
// give 0xFFFFFFFF. An x below 0 or at or past the width prints a
// "TYPRA ERROR" line on standard output; any x or y outside the surface
// returns 0 without reading. Never locks: the caller locks when needed.
Uint32 GetPixel(SDL_Surface* surface, Sint32 x, Sint32 y);

// Scans font.surface: fills marker_edges, run_count and height, and sets
// the surface's colour key to its bottom-left pixel. A null surface prints
// "The font has not been loaded!" and ends the process with exit(1).
// At most 256 runs are recorded; further runs are ignored.
void FontScanGlyphs(BitmapFont& font);

// Makes surface the module's default font (borrowed, never freed) and
// scans it as FontScanGlyphs does. Until then the default font is all 0.
void FontUseDefault(SDL_Surface* surface);

// Blits text (NUL-terminated bytes) with its first glyph body starting at
// pen x and glyph row 1 on row y; one blit per byte other than the space,
// clipped by SDL. Paints no background and allocates nothing. A font
// without a picture advances the pen but draws nothing.
void FontDrawText(SDL_Surface* destination, const BitmapFont& font, Sint32 x, Sint32 y,
                  const char* text);
void FontDrawText(SDL_Surface* destination, Sint32 x, Sint32 y, const char* text);

// Distance in pixels that FontDrawText moves the pen over text; 0 for "".
Sint32 FontTextWidth(const BitmapFont& font, const char* text);
Sint32 FontTextWidth(const char* text);

// Draws text at x = destination width / 2 - text width / 2 (each halved
// on its own, truncating), on row y.
void FontDrawCentred(SDL_Surface* destination, const BitmapFont& font, Sint32 y, const char* text);
void FontDrawCentred(SDL_Surface* destination, Sint32 y, const char* text);

// Blocking one-line text entry at (x, y) on destination, which must be
// the surface shown on screen. text holds the initial text and receives
// the entered line; capacity is its size in bytes, NUL included. Printable
// characters (32 to 127) are appended and Backspace erases, as long as
// the text stays within max_width pixels and fits in capacity; a bar
// cursor blinks after the text. Returns when Return is pressed. Takes
// every event from the SDL queue meanwhile; restores the Unicode setting.
void FontReadLine(SDL_Surface* destination, const BitmapFont& font, Sint32 x, Sint32 y,
                  Sint32 max_width, char* text, size_t capacity);
void FontReadLine(SDL_Surface* destination, Sint32 x, Sint32 y, Sint32 max_width, char* text,
                  size_t capacity);

#endif
