// The game's texts and the paths of its pictures and of the TrueType font
// the font picture was rendered from, for the benchmarks and the
// allocation test. Static strings from the build.
#ifndef ZORVIK_BENCH_GAME_DATA_H
#define ZORVIK_BENCH_GAME_DATA_H

#include <array>

// The texts the game draws, in the order the reports list them.
inline constexpr std::array<const char*, 7> kGameTexts{"New", "Game",       "Make",     "Guess",
                                                       "X",   "You WIN!!!", "You Lose!"};

inline constexpr const char* kBoardPath = ZORVIK_DATA_DIR "/board.png";
inline constexpr const char* kFontPicturePath = ZORVIK_DATA_DIR "/14P_Copperplate_Blue.png";
inline constexpr const char* kTrueTypePath = ZORVIK_TRUETYPE_FONT;

#endif
