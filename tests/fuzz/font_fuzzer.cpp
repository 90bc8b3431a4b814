// Fuzz target: any bytes as a font picture. The picture goes through
// SDL_image's loader (every format it knows: PNG, BMP, GIF, ...); a
// picture that loads is scanned, its glyph table checked, and texts with
// every byte value from 1 to 255 are measured and drawn, with the explicit
// and the default font, onto destinations of 8, 16, 24 and 32 bits, at pen
// positions on and off them. AddressSanitizer sees any read outside the
// picture or the table; a broken promise of the table traps.
//
// Input layout:
//   byte 0      destination width, 0 to 255 pixels
//   byte 1      destination height, 0 to 255 pixels
//   bytes 2-3   pen x, signed 16 bits, little-endian
//   bytes 4-5   pen y, likewise
//   byte 6      scale of x (low four bits) and y (high four bits): 0 to 14
//               multiply by 2 to that power; 15 moves the value next to the
//               far end of the signed 32-bit range on its side of 0
//   byte 7      length L of the text that follows
//   L bytes     one more text (it ends early at a NUL byte)
//   the rest    the picture file (a PNG file only if its chunks are whole)
// Software surfaces only, so SDL itself is never initialised.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "font.h"
#include "require.h"

namespace {

constexpr size_t kHeaderSize = 8;
constexpr std::array<int, 4> kDestinationDepths{8, 16, 24, 32};
constexpr unsigned kFarEndScale = 15;
// What the scan never writes behind its runs, to see that it did not.
constexpr Sint32 kUntouched = -123456;

constexpr Uint8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kChunkFraming = 12;  // length, type and CRC, 4 bytes each

// Whether bytes that begin like a PNG file hold whole chunks up to IEND.
// SDL_image 1.2 does not check its reads: given a chunk that runs past the
// end of the data, IMG_Load goes on parsing stale bytes for ever. Such
// inputs are skipped, so that the fuzzer spends its time on the font code.
bool PngChunksFit(const uint8_t* data, size_t size) {
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature)) {
        return true;  // not a PNG file
    }
    size_t at = sizeof kPngSignature;
    while (at + kChunkFraming <= size) {
        const size_t length = static_cast<size_t>(data[at]) << 24 | data[at + 1] << 16 |
                              data[at + 2] << 8 | data[at + 3];
        if (length > size - at - kChunkFraming) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += kChunkFraming + length;
    }
    return false;
}

Sint32 Scaled(Sint16 value, unsigned scale) {
    constexpr Sint64 kMax = std::numeric_limits<Sint32>::max();
    constexpr Sint64 kMin = std::numeric_limits<Sint32>::min();
    if (scale == kFarEndScale) {
        return static_cast<Sint32>(value >= 0 ? kMax - value : kMin - value);
    }
    return static_cast<Sint32>(Sint64{value} * (Sint64{1} << scale));
}

Sint16 ReadSigned16(const uint8_t* bytes) { return static_cast<Sint16>(bytes[0] | bytes[1] << 8); }

// Every code from 1 to 255 once, in order.
std::string EveryCode() {
    std::string text;
    for (int code = 1; code <= 255; ++code) {
        text.push_back(static_cast<char>(code));
    }
    return text;
}

// Colour masks of the usual layouts of each depth; 8 bits is paletted.
SDL_Surface* MakeDestination(int width, int height, int depth) {
    switch (depth) {
        case 16:
            return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800, 0x07E0, 0x001F,
                                        0);
        case 24:
            return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xFF0000, 0x00FF00,
                                        0x0000FF, 0);
        case 32:
            return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00,
                                        0x000000FF, 0xFF000000);
        default:
            return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 8, 0, 0, 0, 0);
    }
}

// The table as the scan promises it: runs left to right, starts strictly
// increasing, each end at least its start (equal only in the last column)
// and before the next start, nothing written behind the runs.
void RequireValidTable(const BitmapFont& font, const SDL_Surface* picture) {
    Require(font.height == picture->h, "height is the picture's");
    Require(font.run_count >= 0 && font.run_count <= kMaxMarkerRuns, "0 to 256 runs");
    const Sint32* edges = font.marker_edges;
    for (Sint32 run = 0; run < font.run_count; ++run) {
        const Sint32 start = edges[2 * run];
        const Sint32 end = edges[2 * run + 1];
        Require(start >= 0 && end < picture->w, "runs lie inside the picture");
        Require(end > start || (end == start && end == picture->w - 1),
                "a run ends after its start, or on it in the last column");
        if (run + 1 < font.run_count) {
            Require(end < edges[2 * run + 2], "a run ends before the next starts");
        }
    }
    for (Sint32 entry = 2 * font.run_count; entry < kMarkerEdgeCount; ++entry) {
        Require(edges[entry] == kUntouched, "nothing is written behind the runs");
    }
}

// The pen moves over the bodies between runs, and the space repeats the
// body of '!': a text of every code once is at most twice the picture wide.
// With fewer than two runs the space's advance comes from entries that
// this scan did not write, so nothing is promised about it then.
void RequireSaneWidth(const BitmapFont& font, const SDL_Surface* picture, const char* text) {
    if (font.run_count < 2) {
        return;
    }
    const Sint32 width = FontTextWidth(font, text);
    Require(width >= 0 && width <= 2 * picture->w, "a text's width is 0 to twice the picture's");
}

void DrawEverywhere(const BitmapFont& font, SDL_Surface* destination, Sint32 x, Sint32 y,
                    const char* text) {
    FontDrawText(destination, font, x, y, text);
    FontDrawText(destination, font, 0, 0, text);
    FontDrawText(destination, font, -x, -y, text);
    FontDrawCentred(destination, font, y, text);
    FontDrawCentred(destination, font, 0, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) {
        return 0;
    }
    const int width = data[0];
    const int height = data[1];
    const Sint32 x = Scaled(ReadSigned16(data + 2), data[6] & 0x0F);
    const Sint32 y = Scaled(ReadSigned16(data + 4), data[6] >> 4);
    const size_t text_length = std::min<size_t>(data[7], size - kHeaderSize);
    const std::string own_text(reinterpret_cast<const char*>(data + kHeaderSize), text_length);
    const size_t picture_at = kHeaderSize + text_length;

    if (!PngChunksFit(data + picture_at, size - picture_at)) {
        return 0;
    }
    SDL_RWops* file = SDL_RWFromConstMem(data + picture_at, static_cast<int>(size - picture_at));
    SDL_Surface* picture = IMG_Load_RW(file, 1);
    if (picture == nullptr) {
        return 0;
    }
    BitmapFont font{};
    font.surface = picture;
    for (Sint32& entry : font.marker_edges) {
        entry = kUntouched;
    }
    FontScanGlyphs(font);
    RequireValidTable(font, picture);

    const std::string every_code = EveryCode();
    const char* const texts[] = {every_code.c_str(), own_text.c_str()};
    RequireSaneWidth(font, picture, every_code.c_str());
    for (int depth : kDestinationDepths) {
        SDL_Surface* destination = MakeDestination(width, height, depth);
        Require(destination != nullptr, "a small destination can be made");
        for (const char* text : texts) {
            DrawEverywhere(font, destination, x, y, text);
        }
        SDL_FreeSurface(destination);
    }

    // The default-font forms, with the same picture installed.
    FontUseDefault(picture);
    SDL_Surface* destination = MakeDestination(width, height, kDestinationDepths.back());
    // Both tables agree on every entry that a text of every code reads,
    // once the scan wrote those of the space.
    Require(font.run_count < 2 ||
                FontTextWidth(every_code.c_str()) == FontTextWidth(font, every_code.c_str()),
            "the default font measures like the explicit one");
    FontDrawText(destination, x, y, every_code.c_str());
    FontDrawCentred(destination, y, every_code.c_str());
    SDL_FreeSurface(destination);
    SDL_FreeSurface(picture);
    return 0;
}
