// Blocking one-line text entry with a blinking bar cursor.
#include <cstring>

#include "default_font.h"
#include "font.h"

namespace {

constexpr Sint32 kBackspace = 8;
constexpr Sint32 kReturn = 13;
constexpr Sint32 kFirstPrintable = 32;
constexpr Sint32 kLastAccepted = 127;  // DEL is taken like a printable byte
constexpr Uint32 kBlinkMilliseconds = 500;

bool IsAccepted(Sint32 key) {
    return key == kBackspace || (key >= kFirstPrintable && key <= kLastAccepted);
}

// Applies one accepted key to text: Backspace erases the last byte, any
// other key is appended while it fits in capacity with the NUL. Then the
// last byte goes again if the text is wider than max_width.
void EditText(const BitmapFont& font, Sint32 key, Sint32 max_width, char* text, size_t capacity) {
    size_t length = std::strlen(text);
    if (key == kBackspace) {
        if (length > 0) {
            text[--length] = '\0';
        }
    } else if (length + 1 < capacity) {
        text[length++] = static_cast<char>(key);
        text[length] = '\0';
    }
    if (length > 0 && FontTextWidth(font, text) > max_width) {
        text[length - 1] = '\0';
    }
}

// The input line as it stands: the saved backdrop, then the text.
void RedrawLine(SDL_Surface* destination, SDL_Surface* strip, SDL_Rect& strip_rect,
                const BitmapFont& font, Sint32 x, Sint32 y, const char* text) {
    SDL_BlitSurface(strip, nullptr, destination, &strip_rect);
    FontDrawText(destination, font, x, y, text);
}

}  // namespace

void FontReadLine(SDL_Surface* destination, const BitmapFont& font, Sint32 x, Sint32 y,
                  Sint32 max_width, char* text, size_t capacity) {
    const SDL_PixelFormat* format = destination->format;
    SDL_Surface* strip =
        SDL_CreateRGBSurface(destination->flags, destination->w, font.height, format->BitsPerPixel,
                             format->Rmask, format->Gmask, format->Bmask, 0);
    SDL_Rect strip_rect{0, static_cast<Sint16>(y), static_cast<Uint16>(destination->w),
                        static_cast<Uint16>(font.height)};
    SDL_Rect save_source = strip_rect;
    SDL_BlitSurface(destination, &save_source, strip, nullptr);
    FontDrawText(destination, font, x, y, text);
    SDL_UpdateRects(destination, 1, &strip_rect);

    Sint32 last_key = -1;
    const int previous_unicode = SDL_EnableUNICODE(1);
    Uint32 next_toggle = SDL_GetTicks();
    bool cursor_shown = false;
    SDL_Event event{};

    do {
        if (event.type == SDL_KEYDOWN) {
            last_key = event.key.keysym.unicode;
            if (IsAccepted(last_key)) {
                EditText(font, last_key, max_width, text, capacity);
                RedrawLine(destination, strip, strip_rect, font, x, y, text);
                SDL_UpdateRects(destination, 1, &strip_rect);
                SDL_WaitEvent(&event);
            }
        }
        if (SDL_GetTicks() > next_toggle) {
            cursor_shown = !cursor_shown;
            next_toggle = SDL_GetTicks() + kBlinkMilliseconds;
            if (cursor_shown) {
                FontDrawText(destination, font, x + FontTextWidth(font, text), y, "|");
            } else {
                RedrawLine(destination, strip, strip_rect, font, x, y, text);
            }
            SDL_UpdateRects(destination, 1, &strip_rect);
        }
        SDL_Delay(1);
        SDL_PollEvent(&event);
    } while (last_key != kReturn);

    SDL_FreeSurface(strip);
    SDL_EnableUNICODE(previous_unicode);
}

void FontReadLine(SDL_Surface* destination, Sint32 x, Sint32 y, Sint32 max_width, char* text,
                  size_t capacity) {
    FontReadLine(destination, DefaultFont(), x, y, max_width, text, capacity);
}
