#include "text_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "SDL_ttf.h"
#include "bench_setup.h"
#include "font.h"
#include "game.h"

namespace {

// The picture's ink, which SDL_ttf is asked to draw in.
constexpr SDL_Color kInk{20, 50, 170, 0};
// Every text is drawn where the game draws its end messages.
constexpr Sint32 kTextX = kMessageAnchor.x;
constexpr Sint32 kTextY = kMessageAnchor.y;

TTF_Font* true_type_font = nullptr;
BitmapFont as_loaded_font{};
BitmapFont display_format_font{};
// The game texts rendered once in the screen's format with per-pixel
// alpha, each with the position FontDrawText's first cell would take.
struct Prerendered {
    SDL_Surface* surface;
    Sint32 left;  // screen column of the surface's column 0
};
std::array<Prerendered, kGameTexts.size()> prerendered{};

// Columns covered by FontDrawText's cells for text drawn at pen x: first
// cell start (inclusive) to last cell end (exclusive).
struct Extent {
    Sint32 left;
    Sint32 right;
};

Extent CellExtent(const BitmapFont& font, Sint32 x, const char* text) {
    const Sint32* edges = font.marker_edges;
    Extent extent{x, x};
    bool first = true;
    Sint32 pen = x;
    for (const char* byte = text; *byte != '\0'; ++byte) {
        const unsigned code = static_cast<unsigned char>(*byte);
        if (code == ' ') {
            pen += edges[2] - edges[1];
            continue;
        }
        const Sint32 k = 2 * static_cast<Sint32>(code - '!');
        const Sint32 source_x = (edges[k] + edges[k + 1]) / 2;
        const Sint32 left = pen - (edges[k + 1] - edges[k]) / 2;
        const Sint32 right = left + (edges[k + 2] + edges[k + 3]) / 2 - source_x;
        extent.left = first ? left : std::min(extent.left, left);
        extent.right = first ? right : std::max(extent.right, right);
        first = false;
        pen += edges[k + 2] - edges[k + 1];
    }
    return extent;
}

// Draws text with the display-format font onto a new transparent surface
// of the same format, copying each cell's pixels with their alpha
// (per-pixel alpha off while copying), so that one blended blit of the
// result paints what FontDrawText paints. Null on failure.
SDL_Surface* Prerender(const char* text, Sint32& left) {
    const Extent extent = CellExtent(display_format_font, kTextX, text);
    const SDL_PixelFormat* format = display_format_font.surface->format;
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, extent.right - extent.left,
                                                display_format_font.height - 1, 32, format->Rmask,
                                                format->Gmask, format->Bmask, format->Amask);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, 0);  // every pixel transparent
    SDL_SetAlpha(display_format_font.surface, 0, SDL_ALPHA_OPAQUE);
    FontDrawText(surface, display_format_font, kTextX - extent.left, 0, text);
    SDL_SetAlpha(display_format_font.surface, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    SDL_SetAlpha(surface, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    left = extent.left;
    return surface;
}

void DrawWithFont(benchmark::State& state, const BitmapFont& font, const char* text) {
    SDL_Surface* screen = Bench().screen;
    for (auto _ : state) {
        FontDrawText(screen, font, kTextX, kTextY, text);
    }
    benchmark::ClobberMemory();
}

// What a program with a TrueType library does for each text it shows:
// render it to a new surface, blit that, free it.
void DrawWithTrueType(benchmark::State& state, const char* text) {
    SDL_Surface* screen = Bench().screen;
    for (auto _ : state) {
        SDL_Surface* rendered = TTF_RenderText_Blended(true_type_font, text, kInk);
        SDL_Rect target{static_cast<Sint16>(kTextX), static_cast<Sint16>(kTextY), 0, 0};
        SDL_BlitSurface(rendered, nullptr, screen, &target);
        SDL_FreeSurface(rendered);
    }
    benchmark::ClobberMemory();
}

void BlitPrerendered(benchmark::State& state, const Prerendered& text) {
    SDL_Surface* screen = Bench().screen;
    for (auto _ : state) {
        SDL_Rect target{static_cast<Sint16>(text.left), static_cast<Sint16>(kTextY), 0, 0};
        SDL_BlitSurface(text.surface, nullptr, screen, &target);
    }
    benchmark::ClobberMemory();
}

std::string Named(const char* prefix, const char* text) { return std::string(prefix) + text; }

}  // namespace

std::string FontAsLoadedName(const char* text) { return Named("FontDrawText/as_loaded/", text); }
std::string FontDisplayFormatName(const char* text) {
    return Named("FontDrawText/display_format/", text);
}
std::string TrueTypeName(const char* text) { return Named("SdlTtf_RenderBlitFree/", text); }
std::string PrerenderedName(const char* text) { return Named("Prerendered_OneBlit/", text); }

bool RegisterTextBenchmarks() {
    if (TTF_Init() < 0) {
        std::fprintf(stderr, "TTF_Init failed: %s\n", TTF_GetError());
        return false;
    }
    true_type_font = TTF_OpenFont(kTrueTypePath, kMatchingPointSize);
    if (true_type_font == nullptr) {
        std::fprintf(stderr, "TTF_OpenFont failed: %s\n", TTF_GetError());
        return false;
    }
    as_loaded_font.surface = Bench().font_as_loaded;
    FontScanGlyphs(as_loaded_font);
    display_format_font.surface = Bench().font_display_format;
    FontScanGlyphs(display_format_font);
    for (size_t index = 0; index < kGameTexts.size(); ++index) {
        Prerendered& text = prerendered[index];
        text.surface = Prerender(kGameTexts[index], text.left);
        if (text.surface == nullptr) {
            std::fprintf(stderr, "prerendering failed: %s\n", SDL_GetError());
            return false;
        }
    }
    for (size_t index = 0; index < kGameTexts.size(); ++index) {
        const char* text = kGameTexts[index];
        benchmark::RegisterBenchmark(FontAsLoadedName(text).c_str(), DrawWithFont,
                                     std::cref(as_loaded_font), text)
            ->Apply(Repeated);
        benchmark::RegisterBenchmark(FontDisplayFormatName(text).c_str(), DrawWithFont,
                                     std::cref(display_format_font), text)
            ->Apply(Repeated);
        benchmark::RegisterBenchmark(TrueTypeName(text).c_str(), DrawWithTrueType, text)
            ->Apply(Repeated);
        benchmark::RegisterBenchmark(PrerenderedName(text).c_str(), BlitPrerendered,
                                     std::cref(prerendered[index]))
            ->Apply(Repeated);
    }
    return true;
}

void PrintSizeMatch() {
    std::printf("\nSDL_ttf at %d points against the font picture (widths in pixels):\n",
                kMatchingPointSize);
    std::printf("  glyph rows: picture %d, TTF_FontHeight %d\n", Bench().font_as_loaded->h - 1,
                TTF_FontHeight(true_type_font));
    for (const char* text : kGameTexts) {
        int width = 0;
        int height = 0;
        TTF_SizeText(true_type_font, text, &width, &height);
        std::printf("  %-12s FontTextWidth %3d  TTF_SizeText %3d x %d\n", text, FontTextWidth(text),
                    width, height);
    }
}

void FreeTextBenchmarks() {
    for (Prerendered& text : prerendered) {
        SDL_FreeSurface(text.surface);
        text = {};
    }
    if (true_type_font != nullptr) {
        TTF_CloseFont(true_type_font);
        true_type_font = nullptr;
    }
    TTF_Quit();
}
