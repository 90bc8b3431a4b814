// Reading the font picture: pixel access, the marker-row scan and the
// default font.
#include <cstdio>
#include <cstdlib>

#include "default_font.h"
#include "font.h"

namespace {

// Static storage starts with run_count 0, so GlyphEdgeIndex finds no glyph for any code and text
// drawn before FontUseDefault moves the pen by 0.
BitmapFont default_font{};

// Reads pixel (x, y) of a surface known to contain it.
Uint32 ReadPixel(const SDL_Surface* surface, Sint32 x, Sint32 y) {
    // pitch counts bytes and may include padding after the last pixel, so the row offset cannot be
    // derived from the width.
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const SDL_PixelFormat* format = surface->format;
    switch (format->BytesPerPixel) {
        case 1:
            return row[x];
        case 2:
            return reinterpret_cast<const Uint16*>(row)[x];
        case 3: {
            // Each shift divided by 8 picks that channel's byte: a shift of 16 reads p[2]. Going
            // through SDL_MapRGB makes the result comparable with the marker value in
            // FontScanGlyphs, which is mapped the same way.
            const Uint8* p = row + 3 * x;
            return SDL_MapRGB(surface->format, p[format->Rshift / 8], p[format->Gshift / 8],
                              p[format->Bshift / 8]);
        }
        case 4:
            return reinterpret_cast<const Uint32*>(row)[x];
        default:
            return 0xFFFFFFFFu;
    }
}

}  // namespace

BitmapFont& DefaultFont() { return default_font; }

Uint32 GetPixel(SDL_Surface* surface, Sint32 x, Sint32 y) {
    if (x < 0) {
        std::puts("TYPRA ERROR: x too small in GetPixel. Report this to " ZORVIK_CONTACT);
    }
    if (x >= surface->w) {
        std::puts("TYPRA ERROR: x too big in GetPixel. Report this to " ZORVIK_CONTACT);
    }
    if (x < 0 || x >= surface->w || y < 0 || y >= surface->h || surface->pixels == nullptr) {
        return 0;
    }
    return ReadPixel(surface, x, y);
}

void FontScanGlyphs(BitmapFont& font) {
    SDL_Surface* surface = font.surface;
    if (surface == nullptr) {
        std::puts("The font has not been loaded!");
        std::exit(1);
    }
    // One lock spans the marker scan and the bottom-left read, because GetPixel does not lock.
    const bool must_lock = SDL_MUSTLOCK(surface);
    if (must_lock) {
        SDL_LockSurface(surface);
    }
    const Uint32 marker = SDL_MapRGB(surface->format, 255, 0, 255);
    const Sint32 width = surface->w;
    Sint32 runs = 0;
    for (Sint32 x = 0; x < width; ++x) {
        if (GetPixel(surface, x, 0) != marker) {
            continue;
        }
        // With width 10 and magenta in columns 0, 4, 5 and 9, the recorded pairs are (0, 1), (4,
        // 6) and (9, 9). Code 33 then has columns 1 to 3 as its body and advances by 4 - 1 = 3.
        const Sint32 start = x;
        // Stops on the first column after the run, or on the last column
        // unread, so a run touching the right edge ends at width - 1.
        while (x < width - 1 && GetPixel(surface, x, 0) == marker) {
            ++x;
        }
        if (runs < kMaxMarkerRuns) {
            font.marker_edges[2 * runs] = start;
            font.marker_edges[2 * runs + 1] = x;
            ++runs;
        }
    }
    const Uint32 colour_key = GetPixel(surface, 0, surface->h - 1);
    if (must_lock) {
        SDL_UnlockSurface(surface);
    }
    font.run_count = runs;
    font.height = surface->h;
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, colour_key);
}

void FontUseDefault(SDL_Surface* surface) {
    // The surface must be stored first, since the scan reads it from the font.
    default_font.surface = surface;
    FontScanGlyphs(default_font);
}
