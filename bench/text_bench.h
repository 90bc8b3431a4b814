// Benchmarks of drawing the game's texts three ways onto the 32-bit
// screen: with the bitmap font (FontDrawText, from the font picture as
// loaded and from a display-format copy), with SDL_ttf as a program
// without a bitmap font would (render, blit, free), and the floor, one
// blit of the text already rendered in the screen's format.
#ifndef ZORVIK_BENCH_TEXT_BENCH_H
#define ZORVIK_BENCH_TEXT_BENCH_H

#include <string>

// TTF_OpenFont's size in points (pixels at SDL_ttf's 72 dpi) at which
// DejaVu Serif Bold matches the font picture, which was rendered at 14
// pixels per em: 18 rows tall like the picture's glyph rows, and the game
// texts as wide as FontTextWidth measures them within one pixel.
inline constexpr int kMatchingPointSize = 14;

// Names of the benchmark of text (one of kGameTexts) drawn each way.
std::string FontAsLoadedName(const char* text);
std::string FontDisplayFormatName(const char* text);
std::string TrueTypeName(const char* text);
std::string PrerenderedName(const char* text);

// Registers the four benchmarks of every game text. Needs Bench() set up;
// opens the TrueType font and prerenders the texts, printing the error
// and returning false if that fails.
bool RegisterTextBenchmarks();

// Prints, for every game text, FontTextWidth against TTF_SizeText and the
// glyph rows against TTF_FontHeight at kMatchingPointSize.
void PrintSizeMatch();

// Frees what RegisterTextBenchmarks made.
void FreeTextBenchmarks();

#endif
