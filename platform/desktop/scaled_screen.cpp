/*
 * Stretches the game's own surface onto a larger window and spares the display the pixels that
 * have not changed. OpenScaledScreen has to come first: it sets the mode and makes two equal
 * surfaces, one for the game to draw on and shown_screen, the record of what the window holds.
 * ShowScaledArea then compares the two, copies the differing rectangle into the record at scale 1
 * and into the window at full scale, and sends that part. When the game draws straight on the
 * video surface, or no record exists, it falls back to a plain SDL update.
 */
#include "scaled_screen.h"

#include <algorithm>
#include <cstring>

namespace {

// The game's screen as the window shows it, made by OpenScaledScreen.
SDL_Surface* shown_screen = nullptr;

// Copies one row of count pixels of bytes each, every pixel scale times
// over. A constant size lets memcpy become a single move.
template <int bytes>
void StretchRow(const Uint8* from, int count, int scale, Uint8* to) {
    // With count 2 and scale 3, pixels A B become A A A B B B, so to needs room for count * scale
    // pixels.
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

// Locks both surfaces as SDL asks, for as long as it lives; locked is
// false when either refused.
class BothLocked {
public:
    // A surface that needs no lock counts as locked. The second is tried only once the first is
    // held, so a refusal leaves at most the first to release.
    BothLocked(SDL_Surface* first, SDL_Surface* second) : first_(first), second_(second) {
        first_locked_ = !SDL_MUSTLOCK(first_) || SDL_LockSurface(first_) == 0;
        second_locked_ = first_locked_ && (!SDL_MUSTLOCK(second_) || SDL_LockSurface(second_) == 0);
        locked = first_locked_ && second_locked_;
    }
    // Tests SDL_MUSTLOCK again, since a flag may be true without SDL_LockSurface having been
    // called.
    ~BothLocked() {
        if (second_locked_ && SDL_MUSTLOCK(second_)) {
            SDL_UnlockSurface(second_);
        }
        if (first_locked_ && SDL_MUSTLOCK(first_)) {
            SDL_UnlockSurface(first_);
        }
    }
    // A copy would unlock the same surfaces a second time.
    BothLocked(const BothLocked&) = delete;
    BothLocked& operator=(const BothLocked&) = delete;

    bool locked = false;

private:
    SDL_Surface* first_;
    SDL_Surface* second_;
    bool first_locked_ = false;
    bool second_locked_ = false;
};

// Steps down by pitch, not width times bytes, as SDL may pad rows. Call it with the surface
// locked: pixels may not be valid before.
Uint8* RowOf(SDL_Surface* surface, int x, int y) {
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
           x * surface->format->BytesPerPixel;
}

// The pixels of the area's rows in which from and shown differ first and
// last, in whole pixels from the area's left; first is width when none.
void DifferingPixels(const Uint8* from, const Uint8* shown, int width, int bytes, int& first,
                     int& last) {
    // Compares bytes, then rounds down to pixels: at 2 bytes a pixel, differences in bytes 3 to 4
    // give begin 3 and end 5, so first is 1 and last is 2.
    const int length = width * bytes;
    int begin = 0;
    while (begin < length && from[begin] == shown[begin]) {
        ++begin;
    }
    int end = length;
    while (end > begin && from[end - 1] == shown[end - 1]) {
        --end;
    }
    first = begin / bytes;
    last = (end - 1) / bytes;
}

}  // namespace

SDL_Surface* OpenScaledScreen(int width, int height, int bits_per_pixel, Uint32 flags, int scale) {
    SDL_Surface* window = SDL_SetVideoMode(width * scale, height * scale, bits_per_pixel, flags);
    if (window == nullptr) {
        return nullptr;
    }
    // With the video surface itself returned, ScreenScale gives 1 and ShowScaledArea bypasses
    // shown_screen.
    if (window->format->palette != nullptr) {
        return SDL_SetVideoMode(width, height, bits_per_pixel, flags);
    }
    const SDL_PixelFormat& format = *window->format;
    // Null on the first call, which SDL_FreeSurface accepts.
    SDL_FreeSurface(shown_screen);
    // Both start black, as SDL's new window is.
    shown_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format.BitsPerPixel,
                                        format.Rmask, format.Gmask, format.Bmask, format.Amask);
    if (shown_screen == nullptr) {
        return nullptr;
    }
    // The window's masks are taken over so that pixels can be compared and copied as raw bytes,
    // without conversion.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format.BitsPerPixel, format.Rmask,
                                format.Gmask, format.Bmask, format.Amask);
}

int ScreenScale(const SDL_Surface* screen) {
    const SDL_Surface* window = SDL_GetVideoSurface();
    if (window == nullptr || window == screen || screen->w == 0) {
        return 1;
    }
    // Exact, as OpenScaledScreen made the window a whole multiple: 1280 over 640 gives 2.
    return window->w / screen->w;
}

void CopyScaledUp(SDL_Surface* from, const SDL_Rect& area, int scale, SDL_Surface* to) {
    const BothLocked lock(from, to);
    if (!lock.locked) {
        return;
    }
    const int bytes = from->format->BytesPerPixel;
    const int stretched_bytes = area.w * scale * bytes;
    for (int row = area.y; row < area.y + area.h; ++row) {
        Uint8* first = RowOf(to, area.x * scale, row * scale);
        StretchRowOf(bytes, RowOf(from, area.x, row), area.w, scale, first);
        // Pixels are stretched once per row and the result duplicated below: at scale 2, row 5
        // fills window rows 10 and 11. At scale 1 this loop does nothing.
        for (int copy = 1; copy < scale; ++copy) {
            std::memcpy(first + copy * to->pitch, first, stretched_bytes);
        }
    }
}

SDL_Rect ChangedPart(SDL_Surface* from, const SDL_Rect& area, SDL_Surface* shown) {
    const SDL_Rect none{area.x, area.y, 0, 0};
    const BothLocked lock(from, shown);
    if (!lock.locked) {
        return none;
    }
    const int bytes = from->format->BytesPerPixel;
    const size_t row_bytes = static_cast<size_t>(area.w) * bytes;
    // Starting values outside the area, so the first differing row replaces them all.
    int left = area.w;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int row = area.y; row < area.y + area.h; ++row) {
        const Uint8* from_row = RowOf(from, area.x, row);
        const Uint8* shown_row = RowOf(shown, area.x, row);
        if (std::memcmp(from_row, shown_row, row_bytes) == 0) {
            continue;
        }
        int first = 0;
        int last = 0;
        DifferingPixels(from_row, shown_row, area.w, bytes, first, last);
        top = top < 0 ? row : top;
        bottom = row;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) {
        return none;
    }
    // left and right count from area.x, while top and bottom are already surface rows. With area.x
    // 10, left 2, right 5 and rows 7 to 9, the result is x 12, y 7, w 4, h 3.
    return SDL_Rect{static_cast<Sint16>(area.x + left), static_cast<Sint16>(top),
                    static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)};
}

void ShowScaledArea(SDL_Surface* screen, Sint32 x, Sint32 y, Sint32 w, Sint32 h) {
    SDL_Surface* window = SDL_GetVideoSurface();
    if (window == nullptr || window == screen || shown_screen == nullptr) {
        SDL_UpdateRect(screen, x, y, w, h);
        return;
    }
    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    // Nothing here clips the area, so it must lie within screen.
    const SDL_Rect area{static_cast<Sint16>(x), static_cast<Sint16>(y),
                        static_cast<Uint16>(whole ? screen->w : w),
                        static_cast<Uint16>(whole ? screen->h : h)};
    const int scale = ScreenScale(screen);
    const SDL_Rect changed = ChangedPart(screen, area, shown_screen);
    const bool any = changed.w > 0;
    if (any) {
        // Both copies take the same rectangle, which keeps the record in step with the window for
        // the next comparison.
        CopyScaledUp(screen, changed, 1, shown_screen);
        CopyScaledUp(screen, changed, scale, window);
    }
    SDL_Rect part{static_cast<Sint16>(changed.x * scale), static_cast<Sint16>(changed.y * scale),
                  static_cast<Uint16>(changed.w * scale), static_cast<Uint16>(changed.h * scale)};
    if (whole) {
        SDL_UpdateRects(window, any ? 1 : 0, &part);
    } else if (any) {
        // Skipped when nothing changed: at the top left corner the part would be all zeros, which
        // SDL_UpdateRect takes as the whole window.
        SDL_UpdateRect(window, part.x, part.y, part.w, part.h);
    }
}
