// Drawing and measuring text with a scanned font.
#include <limits>

#include "default_font.h"
#include "font.h"

namespace {

constexpr unsigned kSpace = 32;
constexpr unsigned kFirstGlyph = 33;

// Index into marker_edges of the left run of code c's glyph, or -1 when
// the last scan recorded no glyph for c.
Sint32 GlyphEdgeIndex(const BitmapFont& font, unsigned code) {
    if (code < kFirstGlyph || code > kFirstGlyph - 2 + static_cast<unsigned>(font.run_count)) {
        return -1;
    }
    return 2 * static_cast<Sint32>(code - kFirstGlyph);
}

// Pixels the pen moves over one byte: the space takes the body width of
// the exclamation mark; a code without a glyph moves it by 0.
Sint32 Advance(const BitmapFont& font, unsigned code) {
    const Sint32* edges = font.marker_edges;
    if (code == kSpace) {
        return edges[2] - edges[1];
    }
    const Sint32 k = GlyphEdgeIndex(font, code);
    return k < 0 ? 0 : edges[k + 2] - edges[k + 1];
}

void BlitGlyph(SDL_Surface* destination, const BitmapFont& font, Sint32 k, Sint64 pen, Sint32 y) {
    const Sint32* edges = font.marker_edges;
    const Sint32 source_x = (edges[k] + edges[k + 1]) / 2;
    // Single precision, truncated toward zero: an odd left run puts the
    // cell half a pixel further left for a positive pen than a negative.
    const float half_run = static_cast<float>(edges[k + 1] - edges[k]) * 0.5f;
    const float left_edge = static_cast<float>(pen) - half_run;
    constexpr Sint32 kMin = std::numeric_limits<Sint16>::min();
    constexpr Sint32 kMax = std::numeric_limits<Sint16>::max();
    // Tested before the conversion: near the ends of the 32-bit range the
    // difference has no int value.
    if (!(left_edge > kMin - 1.0f && left_edge < kMax + 1.0f) || y < kMin || y > kMax) {
        return;  // beyond what an SDL rectangle can place: off every surface
    }
    const Sint32 destination_x = static_cast<Sint32>(left_edge);
    SDL_Rect source{static_cast<Sint16>(source_x), 1,
                    static_cast<Uint16>((edges[k + 2] + edges[k + 3]) / 2 - source_x),
                    static_cast<Uint16>(font.height - 1)};
    SDL_Rect target{static_cast<Sint16>(destination_x), static_cast<Sint16>(y), source.w, source.h};
    SDL_BlitSurface(font.surface, &source, destination, &target);
}

}  // namespace

void FontDrawText(SDL_Surface* destination, const BitmapFont& font, Sint32 x, Sint32 y,
                  const char* text) {
    Sint64 pen = x;  // 64 bits: advances past the end of the 32-bit range
    for (const char* byte = text; *byte != '\0'; ++byte) {
        const unsigned code = static_cast<unsigned char>(*byte);
        const Sint32 k = GlyphEdgeIndex(font, code);
        if (k >= 0 && font.surface != nullptr) {
            BlitGlyph(destination, font, k, pen, y);
        }
        pen += Advance(font, code);
    }
}

void FontDrawText(SDL_Surface* destination, Sint32 x, Sint32 y, const char* text) {
    FontDrawText(destination, DefaultFont(), x, y, text);
}

Sint32 FontTextWidth(const BitmapFont& font, const char* text) {
    Sint32 width = 0;
    for (const char* byte = text; *byte != '\0'; ++byte) {
        width += Advance(font, static_cast<unsigned char>(*byte));
    }
    return width;
}

Sint32 FontTextWidth(const char* text) { return FontTextWidth(DefaultFont(), text); }

void FontDrawCentred(SDL_Surface* destination, const BitmapFont& font, Sint32 y, const char* text) {
    const Sint32 x = destination->w / 2 - FontTextWidth(font, text) / 2;
    FontDrawText(destination, font, x, y, text);
}

void FontDrawCentred(SDL_Surface* destination, Sint32 y, const char* text) {
    FontDrawCentred(destination, DefaultFont(), y, text);
}
