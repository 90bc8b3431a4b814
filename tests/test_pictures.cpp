/*
 * Builds test surfaces whose pixel layout is known at each depth, and reads and writes their raw
 * pixel values. MakeSurface fixes the channel masks or the palette, Map turns a colour into a
 * value of that surface's format, and PutPixel and ReadPixel move such values without converting
 * them. MakeFontPicture draws on top of these, and the column list it takes can come from
 * MarkerColumnsFor.
 */
#include "test_pictures.h"

#include <algorithm>

SurfacePtr MakeSurface(int width, int height, int bits_per_pixel) {
    SurfacePtr surface;
    switch (bits_per_pixel) {
        case 8:
            surface.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0));
            break;
        case 16:
            surface.reset(
                SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800, 0x07E0, 0x001F, 0));
            break;
        case 24:
            surface.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0x0000FF, 0x00FF00,
                                               0xFF0000, 0));
            break;
        default:
            surface.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000,
                                               0x0000FF00, 0x000000FF, 0));
            break;
    }
    // The palette has to be in place before the fill below, because Map looks colours up in it.
    // The entries set after the grey ramp give background, magenta and ink exact matches at
    // indices 0 to 2.
    if (bits_per_pixel == 8) {
        SDL_Color palette[256];
        for (int index = 0; index < 256; ++index) {
            const Uint8 grey = static_cast<Uint8>(index);
            palette[index] = {grey, grey, grey, 0};
        }
        palette[0] = kBackground;
        palette[1] = {255, 0, 255, 0};
        palette[2] = kInk;
        SDL_SetColors(surface.get(), palette, 0, 256);
    }
    SDL_FillRect(surface.get(), nullptr, Map(surface.get(), kBackground));
    return surface;
}

Uint32 Map(const SDL_Surface* surface, const SDL_Color& colour) {
    return SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
}

// The pixel must already be in the surface's format, and x and y must lie inside it, as nothing is
// checked here. Rows are stepped by pitch, since they may be padded beyond width times bytes per
// pixel.
void PutPixel(SDL_Surface* surface, int x, int y, Uint32 pixel) {
    Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
               x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
        case 1:
            *p = static_cast<Uint8>(pixel);
            break;
        case 2:
            *reinterpret_cast<Uint16*>(p) = static_cast<Uint16>(pixel);
            break;
        // Three-byte pixels have no integer type, so they are stored lowest byte first, the order
        // ReadPixel reassembles.
        case 3:
            p[0] = static_cast<Uint8>(pixel);
            p[1] = static_cast<Uint8>(pixel >> 8);
            p[2] = static_cast<Uint8>(pixel >> 16);
            break;
        default:
            *reinterpret_cast<Uint32*>(p) = pixel;
            break;
    }
}

Uint32 ReadPixel(const SDL_Surface* surface, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                     x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
        case 1:
            return *p;
        case 2:
            return *reinterpret_cast<const Uint16*>(p);
        case 3:
            return p[0] | p[1] << 8 | p[2] << 16;
        default:
            return *reinterpret_cast<const Uint32*>(p);
    }
}

SurfacePtr MakeFontPicture(int width, int height, const std::vector<int>& marker_columns,
                           int bits_per_pixel) {
    SurfacePtr picture = MakeSurface(width, height, bits_per_pixel);
    const Uint32 magenta = SDL_MapRGB(picture->format, 255, 0, 255);
    const Uint32 ink = Map(picture.get(), kInk);
    std::vector<bool> is_marker(width, false);
    for (int column : marker_columns) {
        PutPixel(picture.get(), column, 0, magenta);
        is_marker[column] = true;
    }
    // The columns must be in ascending order, since the front and back serve as the outermost
    // markers. With no markers, width and -1 keep the loop from running, so the picture stays
    // plain background.
    const int first = marker_columns.empty() ? width : marker_columns.front();
    const int last = marker_columns.empty() ? -1 : marker_columns.back();
    for (int x = first + 1; x < last; ++x) {
        if (is_marker[x]) {
            continue;
        }
        for (int y = 1; y < height; ++y) {
            PutPixel(picture.get(), x, y, ink);
        }
    }
    return picture;
}

// For bodies {3, 2} and run_width 1, x goes 0, 4, 7 and the result is {0, 4, 7}: columns 1 to 3
// and 5 to 6 are bodies. A picture for it must be at least 8 wide.
std::vector<int> MarkerColumnsFor(const std::vector<int>& body_widths, int run_width) {
    std::vector<int> columns;
    int x = 0;
    auto add_run = [&] {
        for (int i = 0; i < run_width; ++i) {
            columns.push_back(x++);
        }
    };
    add_run();
    for (int body : body_widths) {
        x += body;
        add_run();
    }
    return columns;
}
