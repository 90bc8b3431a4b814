#include "game_bench.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "SDL_image.h"
#include "bench_setup.h"
#include "evaluate.h"
#include "fade.h"
#include "font.h"
#include "input.h"
#include "start.h"

namespace {

// Pegs take 3 bits each: a code is a 12-bit number, a pair of codes 24.
constexpr int kBitsPerPeg = 3;
constexpr int kBitsPerCode = kBitsPerPeg * kPegsPerRow;
constexpr Uint32 kCodeCount = 1u << kBitsPerCode;
constexpr Uint32 kPairCount = kCodeCount * kCodeCount;
// Step through the pairs: odd, so it visits all 2^24 pairs before any
// repeats, and large, so that a run of any length samples every secret.
constexpr Uint32 kPairStride = 0x9E3779B1u % kPairCount;

// Pointer positions: on slot 1 of the first row, and on Make Guess.
constexpr Sint32 kSlotX = 130;
constexpr Sint32 kSlotY = 430;
constexpr Sint32 kMakeGuessX = 400;
constexpr Sint32 kMakeGuessY = 230;

void FillCode(PegRow& row, Uint32 code) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        row[index] = static_cast<PegColour>(((code >> (kBitsPerPeg * index)) & 7u) + 1);
    }
}

GameState FreshGame() {
    GameState state{};
    state.row = kFirstRow;
    state.selected_colour = kBlack;
    FillCode(state.secret, 0);
    return state;
}

void MeasureTextWidth(benchmark::State& state, const char* text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FontTextWidth(text));
    }
}

void ScanFontPicture(benchmark::State& state) {
    BitmapFont font{};
    font.surface = Bench().font_display_format;
    for (auto _ : state) {
        FontScanGlyphs(font);
        benchmark::DoNotOptimize(font.run_count);
    }
}

// One submitted row per iteration, the pairs taken in a stride that
// covers all of them; the row scored is the first (row_top of row 10).
void EvaluateOnePair(benchmark::State& state) {
    SDL_Surface* screen = Bench().screen;
    const ColourTable colours = MapColours(screen->format);
    GameState game = FreshGame();
    Uint32 pair = 0;
    Sint64 wins = 0;
    for (auto _ : state) {
        FillCode(game.secret, pair >> kBitsPerCode);
        FillCode(game.guess, pair & (kCodeCount - 1));
        game.secret_matched.fill(0);
        game.guess_matched.fill(0);
        wins += EvaluateGuess(screen, game.secret, game.secret_matched, game.guess,
                              game.guess_matched, colours, RowTop(kFirstRow), PegLetters::kNone);
        pair = (pair + kPairStride) & (kPairCount - 1);
    }
    state.counters["wins"] = static_cast<double>(wins);
    // Seconds that all 2^24 pairs would take at this pace.
    state.counters["all_pairs_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / static_cast<double>(kPairCount),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every pair once, in order: the total, and a check that each secret is
// won by exactly one guess (wins = 4096).
void EvaluateAllPairs(benchmark::State& state) {
    SDL_Surface* screen = Bench().screen;
    const ColourTable colours = MapColours(screen->format);
    GameState game = FreshGame();
    Sint64 wins = 0;
    for (auto _ : state) {
        wins = 0;
        for (Uint32 pair = 0; pair < kPairCount; ++pair) {
            FillCode(game.secret, pair >> kBitsPerCode);
            FillCode(game.guess, pair & (kCodeCount - 1));
            game.secret_matched.fill(0);
            game.guess_matched.fill(0);
            wins +=
                EvaluateGuess(screen, game.secret, game.secret_matched, game.guess,
                              game.guess_matched, colours, RowTop(kFirstRow), PegLetters::kNone);
        }
    }
    state.counters["wins"] = static_cast<double>(wins);
}

// The menu under the pointer on Make Guess, its labels drawn from picture
// as the default font; the run's default font is restored afterwards.
void DrawMenuUnderPointer(benchmark::State& state, SDL_Surface* picture) {
    SDL_Surface* screen = Bench().screen;
    const GameState game = FreshGame();
    SDL_WarpMouse(kMakeGuessX, kMakeGuessY);
    FontUseDefault(picture);
    for (auto _ : state) {
        DrawMenu(screen, game);
    }
    FontUseDefault(Bench().font_display_format);
}

// The key 1 held: the chosen colour goes into slot 1 at every key-down.
void PressSlotKey(benchmark::State& state) {
    SDL_Surface* screen = Bench().screen;
    const ColourTable colours = MapColours(screen->format);
    GameState game = FreshGame();
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_1] = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(HandleKeyDown(screen, colours, game, PegLetters::kNone));
    }
    keys[SDLK_1] = 0;
}

void ClickSlot(benchmark::State& state) {
    SDL_Surface* screen = Bench().screen;
    const ColourTable colours = MapColours(screen->format);
    GameState game = FreshGame();
    SDL_WarpMouse(kSlotX, kSlotY);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HandleMouseButtonDown(screen, colours, game, PegLetters::kNone));
    }
}

void StartNewGame(benchmark::State& state) {
    SDL_Surface* screen = Bench().screen;
    GameState game{};
    for (auto _ : state) {
        if (StartGame(screen, kBoardPath, game) != 1) {
            state.SkipWithError("the board picture did not load");
            return;
        }
    }
}

// The parts of a new game, to see where its time goes.
void LoadBoard(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Surface* board = IMG_Load(kBoardPath);
        benchmark::DoNotOptimize(board);
        SDL_FreeSurface(board);
    }
}

void FadeAsLoaded(benchmark::State& state) {
    SDL_Surface* board = IMG_Load(kBoardPath);
    for (auto _ : state) {
        FadeIn(Bench().screen, board);
    }
    SDL_FreeSurface(board);
}

void ConvertBoard(benchmark::State& state) {
    SDL_Surface* board = IMG_Load(kBoardPath);
    for (auto _ : state) {
        SDL_Surface* converted = SDL_DisplayFormat(board);
        benchmark::DoNotOptimize(converted);
        SDL_FreeSurface(converted);
    }
    SDL_FreeSurface(board);
}

void FadeDisplayFormat(benchmark::State& state) {
    SDL_Surface* board = LoadInDisplayFormat(kBoardPath);
    for (auto _ : state) {
        FadeIn(Bench().screen, board);
    }
    SDL_FreeSurface(board);
}

// The bare program's new game: load, convert, fade, free.
void BareNewGame(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Surface* board = LoadInDisplayFormat(kBoardPath);
        FadeIn(Bench().screen, board);
        SDL_FreeSurface(board);
    }
}

}  // namespace

void RegisterGameBenchmarks() {
    for (const char* text : kGameTexts) {
        benchmark::RegisterBenchmark((std::string("FontTextWidth/") + text).c_str(),
                                     MeasureTextWidth, text)
            ->Apply(Repeated);
    }
    benchmark::RegisterBenchmark("FontScanGlyphs/font_picture", ScanFontPicture)->Apply(Repeated);
    benchmark::RegisterBenchmark("EvaluateGuess/one_pair", EvaluateOnePair)->Apply(Repeated);
    benchmark::RegisterBenchmark("EvaluateGuess/all_pairs", EvaluateAllPairs)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DrawMenu/font_display_format", DrawMenuUnderPointer,
                                 Bench().font_display_format)
        ->Apply(Repeated);
    benchmark::RegisterBenchmark("DrawMenu/font_as_loaded", DrawMenuUnderPointer,
                                 Bench().font_as_loaded)
        ->Apply(Repeated);
    benchmark::RegisterBenchmark("HandleKeyDown/slot_key", PressSlotKey)->Apply(Repeated);
    benchmark::RegisterBenchmark("HandleMouseButtonDown/slot", ClickSlot)->Apply(Repeated);
    const std::pair<const char*, void (*)(benchmark::State&)> new_game[] = {
        {"StartGame", StartNewGame},
        {"NewGameParts/IMG_Load_board", LoadBoard},
        {"NewGameParts/fade_as_loaded", FadeAsLoaded},
        {"NewGameParts/SDL_DisplayFormat_board", ConvertBoard},
        {"NewGameParts/fade_display_format", FadeDisplayFormat},
        {"BareNewGame/load_convert_fade", BareNewGame},
    };
    for (const auto& [name, function] : new_game) {
        benchmark::RegisterBenchmark(name, function)
            ->Apply(Repeated)
            ->Unit(benchmark::kMillisecond);
    }
}
