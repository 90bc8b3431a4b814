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

// The first and the last pixel in [first, end) of a row of from that
// differ from to's row at scale times their place; first == end when none.
template <int bytes>
void ChangedSpan(const Uint8* from, const Uint8* to, int scale, int& first, int& last, int end) {
    while (first < end &&
           std::memcmp(from + first * bytes, to + first * scale * bytes, bytes) == 0) {
        ++first;
    }
    last = end - 1;
    while (last > first &&
           std::memcmp(from + last * bytes, to + last * scale * bytes, bytes) == 0) {
        --last;
    }
}

template <int bytes>
SDL_Rect ChangedPartAt(const SDL_Surface* from, const SDL_Rect& area, int scale,
                       const SDL_Surface* to) {
    const auto* from_pixels = static_cast<const Uint8*>(from->pixels);
    const auto* to_pixels = static_cast<const Uint8*>(to->pixels);
    const int end = area.x + area.w;
    int left = end;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int row = area.y; row < area.y + area.h; ++row) {
        int first = area.x;
        int last = 0;
        ChangedSpan<bytes>(from_pixels + row * from->pitch, to_pixels + row * scale * to->pitch,
                           scale, first, last, end);
        if (first == end) {
            continue;
        }
        top = top < 0 ? row : top;
        bottom = row;
        left = first < left ? first : left;
        right = last > right ? last : right;
    }
    if (top < 0) {
        return SDL_Rect{static_cast<Sint16>(area.x), static_cast<Sint16>(area.y), 0, 0};
    }
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                    static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)};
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

SDL_Rect ChangedPart(SDL_Surface* from, const SDL_Rect& area, int scale, SDL_Surface* to) {
    const SDL_Rect none{area.x, area.y, 0, 0};
    if (SDL_MUSTLOCK(from) && SDL_LockSurface(from) < 0) {
        return none;
    }
    if (SDL_MUSTLOCK(to) && SDL_LockSurface(to) < 0) {
        if (SDL_MUSTLOCK(from)) {
            SDL_UnlockSurface(from);
        }
        return none;
    }
    SDL_Rect changed = none;
    switch (from->format->BytesPerPixel) {
        case 1:
            changed = ChangedPartAt<1>(from, area, scale, to);
            break;
        case 2:
            changed = ChangedPartAt<2>(from, area, scale, to);
            break;
        case 3:
            changed = ChangedPartAt<3>(from, area, scale, to);
            break;
        default:
            changed = ChangedPartAt<4>(from, area, scale, to);
            break;
    }
    if (SDL_MUSTLOCK(to)) {
        SDL_UnlockSurface(to);
    }
    if (SDL_MUSTLOCK(from)) {
        SDL_UnlockSurface(from);
    }
    return changed;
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
    const SDL_Rect changed = ChangedPart(screen, area, scale, window);
    const bool any = changed.w > 0;
    if (any) {
        CopyScaledUp(screen, changed, scale, window);
    }
    SDL_Rect shown{static_cast<Sint16>(changed.x * scale), static_cast<Sint16>(changed.y * scale),
                   static_cast<Uint16>(changed.w * scale), static_cast<Uint16>(changed.h * scale)};
    if (whole) {
        SDL_UpdateRects(window, any ? 1 : 0, &shown);
    } else if (any) {
        SDL_UpdateRect(window, shown.x, shown.y, shown.w, shown.h);
    }
}
