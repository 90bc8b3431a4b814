/*
 * Turns SDL surfaces into plain colour arrays and builds from them the pictures the window is
 * expected to show. Frames are made by FrameOf, which goes through PixelsOf to ColourAt; that
 * decodes each pixel by the surface's own format, so pictures of different depths can be compared.
 * LoadReference has to succeed before BoardFrame or BoardWithText is called, since both read the
 * surfaces it stores, and FreeReference ends their use.
 */
#include "reference.h"

#include "SDL_image.h"

namespace e2e {

namespace {

constexpr int kBitsPerPixel = 32;

}  // namespace

Colour ColourAt(SDL_Surface* surface, int x, int y) {
    const Uint8 bytes = surface->format->BytesPerPixel;
    // Rows lie pitch bytes apart, which may be more than the width needs because SDL can pad them.
    // With pitch 2400 and 4 bytes a pixel, x 2 and y 1 lie at offset 2408.
    const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 pixel = 0;
    switch (bytes) {
        case 1:
            pixel = *at;
            break;
        case 2:
            pixel = *reinterpret_cast<const Uint16*>(at);
            break;
        case 3:
            // No integer type is three bytes long, so the value is put together in the machine's
            // byte order: bytes 1, 2, 3 give 0x030201 on little-endian and 0x010203 on big-endian.
            pixel = SDL_BYTEORDER == SDL_LIL_ENDIAN ? at[0] | at[1] << 8 | at[2] << 16
                                                    : at[2] | at[1] << 8 | at[0] << 16;
            break;
        default:
            pixel = *reinterpret_cast<const Uint32*>(at);
            break;
    }
    Colour colour{};
    // Also resolves palette indexes and widens channels narrower than 8 bits.
    SDL_GetRGB(pixel, surface->format, &colour.red, &colour.green, &colour.blue);
    return colour;
}

Frame FrameOf(SDL_Surface* surface) { return Frame{PixelsOf(surface, kWindowSize)}; }

std::vector<Colour> PixelsOf(SDL_Surface* surface, int side) {
    std::vector<Colour> pixels;
    pixels.reserve(side * side);
    SDL_LockSurface(surface);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            pixels.push_back(ColourAt(surface, x, y));
        }
    }
    SDL_UnlockSurface(surface);
    return pixels;
}

bool LoadReference(const std::string& data_directory, Reference& reference) {
    reference = {};
    reference.board = IMG_Load((data_directory + "/board.png").c_str());
    reference.font_picture = IMG_Load((data_directory + "/14P_Copperplate_Blue.png").c_str());
    if (reference.board == nullptr || reference.font_picture == nullptr ||
        reference.board->w != kWindowSize || reference.board->h != kWindowSize) {
        // Either pointer may be null here; SDL_FreeSurface ignores null.
        FreeReference(reference);
        return false;
    }
    reference.font.surface = reference.font_picture;
    FontScanGlyphs(reference.font);
    return true;
}

void FreeReference(Reference& reference) {
    SDL_FreeSurface(reference.board);
    SDL_FreeSurface(reference.font_picture);
    // Clears the borrowed pointer in font too, and makes a second call harmless.
    reference = {};
}

Frame BoardFrame(const Reference& reference) { return FrameOf(reference.board); }

Frame BoardWithText(const Reference& reference, const PixelMasks& masks, Point anchor,
                    const char* text) {
    const Uint32 red = static_cast<Uint32>(masks.red);
    const Uint32 green = static_cast<Uint32>(masks.green);
    const Uint32 blue = static_cast<Uint32>(masks.blue);
    SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, kWindowSize, kWindowSize,
                                               kBitsPerPixel, red, green, blue, 0);
    SDL_BlitSurface(reference.board, nullptr, canvas, nullptr);
    // The game draws from its font picture converted to the screen's
    // channel order with alpha in the spare byte (SDL_DisplayFormatAlpha);
    // SDL's blender for that pair rounds its own way, so do the same.
    SDL_Surface* alpha_format = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, kBitsPerPixel, red, green,
                                                     blue, ~(red | green | blue));
    // Works on a copy, so that the reference's font keeps pointing at font_picture when the
    // converted surface is freed below.
    BitmapFont font = reference.font;
    font.surface = SDL_ConvertSurface(reference.font_picture, alpha_format->format, SDL_SRCALPHA);
    FontScanGlyphs(font);
    FontDrawText(canvas, font, anchor.x, anchor.y, text);
    Frame frame = FrameOf(canvas);
    SDL_FreeSurface(font.surface);
    SDL_FreeSurface(alpha_format);
    SDL_FreeSurface(canvas);
    return frame;
}

}  // namespace e2e
