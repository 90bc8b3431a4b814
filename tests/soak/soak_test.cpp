// Long random play through the game's event handling: 1,000 new games
// and over 100,000 random events on SDL's dummy driver, with the real
// board and font pictures. The test checks the game's state after every
// event and that the process's resident memory stays flat from the 100th
// to the 1,000th game, so that nothing piles up from game to game (each
// board picture must be freed after its fade). CTest runs it as it is and
// under valgrind's memcheck, which reports bad accesses and lost blocks;
// a sanitizer build runs it under AddressSanitizer and LeakSanitizer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

#include "controls.h"
#include "platform.h"
#include "font.h"
#include "game.h"
#include "loop.h"
#include "screen_setup.h"
#include "start.h"

namespace {

const char* const kBoardPath = ZORVIK_DATA_DIR "/board.png";
const char* const kFontPath = ZORVIK_DATA_DIR "/14P_Copperplate_Blue.png";

constexpr int kTrueColourBits = 32;
constexpr int kGames = 1000;
constexpr int kFewestGames = 60;
constexpr int kEventsPerGame = 100;  // random ones, besides the event that starts the game
// Memory is first measured after this part of the games (the 100th of
// 1,000), and never before the 30th: memcheck's queue of freed blocks
// (20 MB) takes some 15 games to fill.
constexpr int kEarlySampleDivisor = 10;
constexpr int kEarliestSample = 30;
// One in this many games is won: the player keys in the code.
constexpr int kWonGameEvery = 10;
// Resident memory may differ by a few pages between two samples: malloc's
// heap top and SDL's buffers move a little. A picture left behind per game
// (480 x 480 pixels, at least 225 KiB each) or 73 bytes per game over 900
// games would exceed it.
constexpr long kResidentToleranceBytes = 64 * 1024;
// Under memcheck and AddressSanitizer the heap is the tool's own, which
// keeps freed blocks out of reuse for a while (memcheck's queue of 20 MB,
// the 16 MB quarantine that CTest gives AddressSanitizer), so resident
// memory swings by about one board (measured: +700 KiB and -4 KiB under
// memcheck; 32,880 KiB and 34,164 KiB by turns, every hundred games,
// under AddressSanitizer). Those tools report lost blocks themselves; this
// still catches 2.3 KiB or more kept per game.
constexpr long kResidentToleranceUnderToolsBytes = 2 * 1024 * 1024;
// The shorter run under memcheck grows further while the tool's heap
// settles: 4.6 MB from game 30 to game 100 on sdl12-compat (Debian 13),
// with no block lost. Its tolerance still catches a board (900 KiB) kept per
// game; the plain run of 1,000 games keeps the tight check.
constexpr long kResidentToleranceShortRunUnderToolsBytes = 8 * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
constexpr long kPercentOfKeyDowns = 45;
constexpr long kPercentOfClicks = 35;  // the rest are pointer motions

// Keys a random key-down may hold: every play key, never n or Escape,
// which would end the game or the program.
constexpr std::array<SDLKey, 13> kPlayKeys{
    kColourKeys[0], kColourKeys[1], kColourKeys[2], kColourKeys[3], kColourKeys[4],
    kColourKeys[5], kColourKeys[6], kColourKeys[7], kSlotKeys[0],   kSlotKeys[1],
    kSlotKeys[2],   kSlotKeys[3],   kSubmitKey};

// The process's resident memory (pages in memory, code included).
long ResidentBytes() {
    long pages_total = 0;
    long pages_resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return -1;
    }
    const int read = std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident);
    std::fclose(statm);
    return read == 2 ? pages_resident * sysconf(_SC_PAGESIZE) : -1;
}

class Player {
public:
    Player(Session& session, unsigned seed) : session_(session), random_(seed) {}

    // Delivers one event; the game must go on after it.
    void Deliver(Uint8 type) {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(HandleEvent(event, session_), EventResult::kWait);
        ++events_;
        ExpectValidState();
    }

    void RandomEvent() {
        ++random_events_;
        const long kind = Between(0, 99);
        if (kind < kPercentOfKeyDowns) {
            RandomKeyDown();
        } else if (kind < kPercentOfKeyDowns + kPercentOfClicks) {
            PointAnywhereButNewGame();
            Deliver(SDL_MOUSEBUTTONDOWN);
        } else {
            PointAnywhereButNewGame();
            Deliver(SDL_MOUSEMOTION);
        }
    }

    // Keys in the hidden code, one colour and slot at a time, and submits.
    void PlayTheCode() {
        for (int slot = 0; slot < kPegsPerRow; ++slot) {
            const PegColour peg = session_.state.secret[slot];
            KeyDown({kColourKeys[peg - 1], kSlotKeys[slot]});
        }
        KeyDown({kSubmitKey});
    }

    // By the n key or a click on the New Game button, at random.
    void StartNewGame() {
        if (Between(0, 1) == 0) {
            KeyDown({kNewGameKey});
        } else {
            const Area& button = kNewGameButton.click;
            SDL_WarpMouse(static_cast<Uint16>(Between(button.left, button.right)),
                          static_cast<Uint16>(Between(button.top, button.bottom)));
            Deliver(SDL_MOUSEBUTTONDOWN);
        }
        const GameState& state = session_.state;
        EXPECT_EQ(state.row, kFirstRow);
        EXPECT_EQ(state.won, 0);
        EXPECT_EQ(state.guess, PegRow{});
    }

    long events() const { return events_; }
    long random_events() const { return random_events_; }

private:
    long Between(long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random_);
    }

    void KeyDown(std::initializer_list<SDLKey> held) {
        Uint8* keys = SDL_GetKeyState(nullptr);
        for (SDLKey key : held) {
            keys[key] = 1;
        }
        Deliver(SDL_KEYDOWN);
        for (SDLKey key : held) {
            keys[key] = 0;
        }
    }

    // One to three play keys held together.
    void RandomKeyDown() {
        Uint8* keys = SDL_GetKeyState(nullptr);
        const long count = Between(1, 3);
        for (long index = 0; index < count; ++index) {
            keys[kPlayKeys[Between(0, kPlayKeys.size() - 1)]] = 1;
        }
        Deliver(SDL_KEYDOWN);
        for (SDLKey key : kPlayKeys) {
            keys[key] = 0;
        }
    }

    void PointAnywhereButNewGame() {
        long x = 0;
        long y = 0;
        do {
            x = Between(0, kScreenWidth - 1);
            y = Between(0, kScreenHeight - 1);
        } while (Contains(kNewGameButton.click, x, y));
        SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    }

    void ExpectValidState() {
        const GameState& state = session_.state;
        for (int index = 0; index < kPegsPerRow; ++index) {
            ASSERT_GE(state.secret[index], 1);
            ASSERT_LE(state.secret[index], kColourCount);
            ASSERT_GE(state.guess[index], kEmptySlot);
            ASSERT_LE(state.guess[index], kColourCount);
        }
        ASSERT_GE(state.selected_colour, 1);
        ASSERT_LE(state.selected_colour, kColourCount);
        ASSERT_GE(state.row, 0);
        ASSERT_LE(state.row, kFirstRow);
        ASSERT_TRUE(state.won == 0 || state.won == 1);
    }

    Session& session_;
    std::mt19937 random_;
    long events_ = 0;
    long random_events_ = 0;
};

// 1,000 games, or the number ZORVIK_SOAK_GAMES gives (60 at least). CTest
// gives memcheck 100: it runs each of the fade's blends some 30 times
// slower, and each of sdl12-compat's updates slower still.
int GameCount() {
    const char* games = std::getenv("ZORVIK_SOAK_GAMES");
    return games == nullptr ? kGames : std::max(std::atoi(games), kFewestGames);
}

TEST(Soak, ThousandRandomGamesKeepMemoryFlat) {
    const int games = GameCount();
    const int early_sample = std::max(games / kEarlySampleDivisor, kEarliestSample);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The 32-bit screen an X11 desktop gives the game (the dummy driver
    // would give classic SDL's 8 bits, whose every fade pass blends the
    // board channel by channel: the paletted screen has tests of its own).
    SDL_Surface* screen =
        SDL_SetVideoMode(kScreenWidth, kScreenHeight, kTrueColourBits, SDL_SWSURFACE);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    PrepareScreen(screen);
    SDL_Surface* loaded_font = IMG_Load(kFontPath);
    ASSERT_NE(loaded_font, nullptr) << SDL_GetError();
    SDL_Surface* font = ToDisplayFormatAlpha(loaded_font);  // as the game does
    FontUseDefault(font);
    Session session{screen, MapColours(screen->format), GameState{}, kBoardPath};
    ASSERT_EQ(StartGame(screen, kBoardPath, session.state), 1);

    // The first reading brings in the code that reads (about 200 KiB of the
    // C library's pages), which must not count as growth.
    ResidentBytes();
    Player player(session, 20240611u);
    long resident_early = 0;
    long resident_late = 0;
    for (int game = 1; game <= games; ++game) {
        for (int event = 0; event < kEventsPerGame; ++event) {
            player.RandomEvent();
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
        if (game % kWonGameEvery == 0 && session.state.won == 0 && session.state.row > 0) {
            player.PlayTheCode();
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            EXPECT_EQ(session.state.won, 1) << "game " << game;
        }
        if (game == early_sample) {
            resident_early = ResidentBytes();
        }
        if (game == games) {
            resident_late = ResidentBytes();
            break;  // the last game needs no successor
        }
        player.StartNewGame();
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        SDL_Event queued;  // the motion events SDL_WarpMouse queued
        while (SDL_PollEvent(&queued)) {
        }
    }
    std::printf(
        "games: %d, random events: %ld, events in all: %ld, resident memory at game %d: %ld "
        "KiB, at game %d: %ld KiB\n",
        games, player.random_events(), player.events(), early_sample, resident_early / 1024, games,
        resident_late / 1024);
    EXPECT_GE(player.random_events(), long{games} * kEventsPerGame);
    ASSERT_GT(resident_early, 0);
    const bool under_a_tool = kAddressSanitizer || RUNNING_ON_VALGRIND;
    const long tolerance = !under_a_tool    ? kResidentToleranceBytes
                           : games < kGames ? kResidentToleranceShortRunUnderToolsBytes
                                            : kResidentToleranceUnderToolsBytes;
    EXPECT_LE(resident_late - resident_early, tolerance);

    SDL_FreeSurface(font);
    SDL_Quit();
}

}  // namespace
