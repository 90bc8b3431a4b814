// Small pictures built in memory for the font tests: software surfaces of
// any depth, written pixel by pixel, owned by the test.
#ifndef ZORVIK_TESTS_TEST_PICTURES_H
#define ZORVIK_TESTS_TEST_PICTURES_H

#include <SDL.h>

#include <memory>
#include <vector>

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A width x height software surface of 8, 16, 24 or 32 bits, filled with
// the background colour. An 8-bit surface gets a palette of background
// (index 0), magenta (1), ink (2) and greys.
SurfacePtr MakeSurface(int width, int height, int bits_per_pixel);

void PutPixel(SDL_Surface* surface, int x, int y, Uint32 pixel);
Uint32 ReadPixel(const SDL_Surface* surface, int x, int y);

inline constexpr SDL_Color kBackground{40, 90, 40, 0};
inline constexpr SDL_Color kInk{20, 50, 170, 0};

Uint32 Map(const SDL_Surface* surface, const SDL_Color& colour);

// A font picture: row 0 magenta at marker_columns, every body column
// (those strictly between two runs) filled with ink in rows 1 to
// height - 1, everything else background.
SurfacePtr MakeFontPicture(int width, int height, const std::vector<int>& marker_columns,
                           int bits_per_pixel = 32);

// Marker columns for runs of run_width pixels around bodies of the given
// widths: run, body 0, run, body 1, ..., run.
std::vector<int> MarkerColumnsFor(const std::vector<int>& body_widths, int run_width);

#endif
