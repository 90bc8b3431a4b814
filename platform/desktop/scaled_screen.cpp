#include "scaled_screen.h"

#include <cstring>

namespace {

// Copies one row of count pixels of bytes each, every pixel scale times
// over. A constant size lets memcpy become a single move.
template <int bytes>
void StretchRow(const Uint8* from, int count, int scale, Uint8* to) {
    for (int pixel = 0; pixel < count; ++pixel, from += bytes) {
        for (int copy = 0; copy < scale; ++copy, to += bytes) {
            std::memcpy(to, from, bytes);
        }
    }
}

void StretchRowOf(int bytes, const Uint8* from, int count, int scale, Uint8* to) {
    switch (bytes) {
        case 1:
            return StretchRow<1>(from, count, scale, to);
        case 2:
            return StretchRow<2>(from, count, scale, to);
        case 3:
            return StretchRow<3>(from, count, scale, to);
        default:
            return StretchRow<4>(from, count, scale, to);
    }
}

}  // namespace

SDL_Surface* OpenScaledScreen(int width, int height, int bits_per_pixel, Uint32 flags, int scale) {
    SDL_Surface* window = SDL_SetVideoMode(width * scale, height * scale, bits_per_pixel, flags);
    if (window == nullptr) {
        return nullptr;
    }
    if (window->format->palette != nullptr) {
        return SDL_SetVideoMode(width, height, bits_per_pixel, flags);
    }
    const SDL_PixelFormat& format = *window->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format.BitsPerPixel, format.Rmask,
                                format.Gmask, format.Bmask, format.Amask);
}

int ScreenScale(const SDL_Surface* screen) {
    const SDL_Surface* window = SDL_GetVideoSurface();
    if (window == nullptr || window == screen || screen->w == 0) {
        return 1;
    }
    return window->w / screen->w;
}

void CopyScaledUp(SDL_Surface* from, const SDL_Rect& area, int scale, SDL_Surface* to) {
    const int bytes = from->format->BytesPerPixel;
    const int stretched_bytes = area.w * scale * bytes;
    if (SDL_MUSTLOCK(from) && SDL_LockSurface(from) < 0) {
        return;
    }
    if (SDL_MUSTLOCK(to) && SDL_LockSurface(to) < 0) {
        if (SDL_MUSTLOCK(from)) {
            SDL_UnlockSurface(from);
        }
        return;
    }
    const auto* from_pixels = static_cast<const Uint8*>(from->pixels);
    auto* to_pixels = static_cast<Uint8*>(to->pixels);
    for (int row = area.y; row < area.y + area.h; ++row) {
        const Uint8* source = from_pixels + row * from->pitch + area.x * bytes;
        Uint8* first = to_pixels + row * scale * to->pitch + area.x * scale * bytes;
        StretchRowOf(bytes, source, area.w, scale, first);
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(first + copy * to->pitch, first, stretched_bytes);
        }
    }
    if (SDL_MUSTLOCK(to)) {
        SDL_UnlockSurface(to);
    }
    if (SDL_MUSTLOCK(from)) {
        SDL_UnlockSurface(from);
    }
}

void ShowScaledArea(SDL_Surface* screen, Sint32 x, Sint32 y, Sint32 w, Sint32 h) {
    SDL_Surface* window = SDL_GetVideoSurface();
    if (window == nullptr || window == screen) {
        SDL_UpdateRect(screen, x, y, w, h);
        return;
    }
    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    const SDL_Rect area{static_cast<Sint16>(x), static_cast<Sint16>(y),
                        static_cast<Uint16>(whole ? screen->w : w),
                        static_cast<Uint16>(whole ? screen->h : h)};
    const int scale = ScreenScale(screen);
    CopyScaledUp(screen, area, scale, window);
    SDL_UpdateRect(window, area.x * scale, area.y * scale, area.w * scale, area.h * scale);
}
