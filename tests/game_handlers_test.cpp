// In-process tests of the game's event handling and painting, on SDL's
// dummy video driver. Keys are held by writing into the array that
// SDL_GetKeyState returns and the pointer is moved with SDL_WarpMouse, as
// the handlers read the devices and never the events. Every painting
// check compares the whole screen, pixel by pixel, with a picture of what
// it should show, built here from the board layout written out on its own
// (not taken from geometry.h), so a pixel too many or too few fails.
// SDL_UpdateRect is observed as well (defined below, forwarding to SDL's
// own), to check what the player sees, not only what the surface holds.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "default_font.h"
#include "evaluate.h"
#include "font.h"
#include "input.h"
#include "loop.h"
#include "peg_letters.h"
#include "resume.h"
#include "saved_game.h"
#include "start.h"

namespace {

// ---- The board layout, in window pixels ----

constexpr int kScreenSize = 480;
constexpr std::array<int, 4> kSlotLeft{116, 176, 236, 296};

// The y reference of a row: 420 for row 10 (the first guess), 96 for row 1.
constexpr int RowTopOf(int row) { return row * 36 + 60; }

SDL_Rect Rect(int x, int y, int width, int height) {
    return {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
            static_cast<Uint16>(height)};
}

// Slot index 0 to 3 (positions 1 to 4) of a row; its click area is the
// same pixels.
SDL_Rect SlotOf(int index, int row) { return Rect(kSlotLeft[index], RowTopOf(row) + 1, 39, 29); }

const SDL_Rect kIndicator = Rect(361, 437, 109, 24);
const SDL_Rect kNewGameBox = Rect(361, 112, 108, 38);
const SDL_Rect kMakeGuessBox = Rect(361, 212, 108, 38);
const SDL_Rect kMenuStrip = Rect(360, 110, 120, 200);

SDL_Rect RevealCellOf(int index) { return Rect(116 + 60 * index, 42, 39, 24); }

// Score marker n (0 to 3: top left, top right, bottom left, bottom right)
// of the column whose first marker is at x = left.
constexpr int kExactLeft = 23;
constexpr int kColourLeft = 63;
SDL_Rect MarkerOf(int left, int n, int row_top) {
    return Rect(left + 10 * (n % 2), row_top + 8 + 10 * (n / 2), 4, 4);
}
// Where "X" stands for a count of 0, y relative to row_top.
constexpr int kExactNoMatchX = 22;
constexpr int kColourNoMatchX = 62;
constexpr int kNoMatchDy = 5;

constexpr int kMessageX = 360;
constexpr int kMessageY = 40;

struct Cell {
    PegColour colour;
    int left, top, right, bottom;  // inclusive
};
constexpr std::array<Cell, 8> kPalette{{
    {1, 360, 300, 410, 325},
    {2, 420, 300, 470, 325},
    {3, 360, 330, 410, 355},
    {4, 420, 330, 470, 355},
    {5, 360, 360, 410, 385},
    {6, 420, 360, 470, 385},
    {7, 360, 390, 410, 415},
    {8, 420, 390, 470, 415},
}};

// Keys choosing colours 1 to 8 and placing into slots 1 to 4.
constexpr std::array<SDLKey, 8> kColourKeyOf{SDLK_a, SDLK_z, SDLK_s, SDLK_x,
                                             SDLK_d, SDLK_c, SDLK_f, SDLK_v};
constexpr std::array<SDLKey, 4> kSlotKeyOf{SDLK_1, SDLK_2, SDLK_3, SDLK_4};

// Points well inside the two buttons' click and hover areas.
constexpr int kButtonX = 415;
constexpr int kNewGameY = 130;
constexpr int kMakeGuessY = 230;

const char* const kBoardPath = ZORVIK_DATA_DIR "/board.png";
const char* const kMissingBoardPath = ZORVIK_DATA_DIR "/no-such-board.png";

// ---- The screen and the picture it should show ----

struct Display {
    SDL_Surface* screen = nullptr;    // the dummy driver's video surface, 32 bits per pixel
    SDL_Surface* shown = nullptr;     // what the updates of screen have pushed to the display
    SDL_Surface* expected = nullptr;  // what both should hold; all three of one size and format
    ColourTable colours{};
    Uint32 backdrop = 0;  // RGB 90, 60, 30, a colour the game never paints
    std::string updates;  // the rectangles updated on screen since the last ClearScreens
};
Display display;

std::string Describe(const SDL_Rect& rect) {
    return "{" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
           std::to_string(rect.w) + ", " + std::to_string(rect.h) + "} ";
}

const std::string kWholeScreenUpdate = Describe(SDL_Rect{0, 0, 0, 0});

}  // namespace

// Every SDL_UpdateRect of the program comes here before it reaches SDL:
// an update of the test display copies its rectangle (all 0: the whole
// screen) into display.shown and is logged. Any other surface, in any
// test, just passes through.
extern "C" void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using UpdateRect = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    static const auto sdl_update_rect =
        reinterpret_cast<UpdateRect>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    if (screen != nullptr && screen == display.screen && display.shown != nullptr) {
        SDL_Rect rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                      static_cast<Uint16>(h)};
        display.updates += Describe(rect);
        const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
        SDL_BlitSurface(screen, whole ? nullptr : &rect, display.shown, whole ? nullptr : &rect);
    }
    sdl_update_rect(screen, x, y, w, h);
}

namespace {

// The real font picture, loaded once for the whole run and never freed:
// the font module keeps borrowing it as its default font.
SDL_Surface* FontPicture() {
    static SDL_Surface* const picture = IMG_Load(ZORVIK_DATA_DIR "/14P_Copperplate_Blue.png");
    return picture;
}

void OpenDisplay() {
    SDL_Init(SDL_INIT_VIDEO);
    display.screen = SDL_SetVideoMode(kScreenSize, kScreenSize, 32, SDL_SWSURFACE);
    if (display.screen == nullptr) {
        return;
    }
    // The dummy driver has no cursor of its own, so SDL would draw one into
    // the screen surface at the pointer; the screen checks want none.
    SDL_ShowCursor(SDL_DISABLE);
    const SDL_PixelFormat* format = display.screen->format;
    display.expected = SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenSize, kScreenSize, 32,
                                            format->Rmask, format->Gmask, format->Bmask, 0);
    display.shown = SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenSize, kScreenSize, 32, format->Rmask,
                                         format->Gmask, format->Bmask, 0);
    display.colours = MapColours(format);
    display.backdrop = SDL_MapRGB(format, 90, 60, 30);
    if (FontPicture() != nullptr) {
        FontUseDefault(FontPicture());  // again per suite: other suites install their own fonts
    }
}

void CloseDisplay() {
    // Leaves the font module as the process began, with no default font,
    // for the suites that check it uninstalled.
    DefaultFont() = BitmapFont{};
    SDL_FreeSurface(display.expected);
    SDL_FreeSurface(display.shown);
    display = Display{};
    SDL_Quit();
}

void ReleaseKeys() { std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST); }

void HoldKeys(const std::vector<SDLKey>& keys) {
    for (SDLKey key : keys) {
        SDL_GetKeyState(nullptr)[key] = 1;
    }
}

void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
    }
}

// Moves the pointer; the motion event that the warp queues is dropped.
void PointAt(int x, int y) {
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    DrainEvents();
    int pointer_x = -1;
    int pointer_y = -1;
    SDL_GetMouseState(&pointer_x, &pointer_y);
    ASSERT_EQ(pointer_x, x);
    ASSERT_EQ(pointer_y, y);
}

// Every picture back to the plain backdrop; the update log emptied.
void ClearScreens() {
    for (SDL_Surface* surface : {display.screen, display.shown, display.expected}) {
        SDL_FillRect(surface, nullptr, display.backdrop);
    }
    display.updates.clear();
}

// 32-bit software surfaces need no lock.
Uint32 PixelAt(const SDL_Surface* surface, int x, int y) {
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

// Counts the pixels of picture that differ from display.expected and
// names the first few.
int CountDifferences(const SDL_Surface* picture, std::ostream& first) {
    int differing = 0;
    for (int y = 0; y < kScreenSize; ++y) {
        for (int x = 0; x < kScreenSize; ++x) {
            const Uint32 held = PixelAt(picture, x, y);
            const Uint32 wanted = PixelAt(display.expected, x, y);
            if (held != wanted && ++differing <= 4) {
                first << std::dec << " (" << x << ", " << y << ") is 0x" << std::hex << held
                      << " not 0x" << wanted << ";";
            }
        }
    }
    return differing;
}

// Both the screen surface and what its updates have shown must equal the
// expected picture.
testing::AssertionResult ScreenShowsExpected() {
    std::ostringstream first;
    const int in_surface = CountDifferences(display.screen, first);
    first << " and on the display:";
    const int on_display = CountDifferences(display.shown, first);
    if (in_surface == 0 && on_display == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << in_surface << " pixels of the surface and " << on_display
                                       << " shown differ:" << first.str();
}

Uint32 PegPixel(PegColour colour) { return display.colours[colour - 1]; }

void ExpectFill(const SDL_Rect& rect, Uint32 pixel) {
    SDL_Rect copy = rect;
    SDL_FillRect(display.expected, &copy, pixel);
}

void ExpectText(int x, int y, const char* text) { FontDrawText(display.expected, x, y, text); }

// One scored column: count markers in order, or "X" for none.
void ExpectColumn(int left, int no_match_x, int count, PegColour marker, int row_top) {
    if (count == 0) {
        ExpectText(no_match_x, row_top + kNoMatchDy, "X");
    }
    for (int n = 0; n < count; ++n) {
        ExpectFill(MarkerOf(left, n, row_top), PegPixel(marker));
    }
}

// What scoring a row at row_top adds to the screen, a win included.
void ExpectScore(int row_top, int exact, int colour) {
    ExpectColumn(kExactLeft, kExactNoMatchX, exact, kBlack, row_top);
    if (exact < 4) {
        ExpectColumn(kColourLeft, kColourNoMatchX, colour, kWhite, row_top);
    }
}

void ExpectReveal(const PegRow& secret) {
    for (int index = 0; index < 4; ++index) {
        ExpectFill(RevealCellOf(index), PegPixel(secret[index]));
    }
}

Uint32 MenuGrey(bool lit) {
    const Uint8 level = lit ? 240 : 200;
    return SDL_MapRGB(display.screen->format, level, level, level);
}

void ExpectMenu(bool new_game_lit, bool make_guess_lit) {
    ExpectFill(kNewGameBox, MenuGrey(new_game_lit));
    ExpectFill(kMakeGuessBox, MenuGrey(make_guess_lit));
    ExpectText(380, 112, "New");
    ExpectText(380, 132, "Game");
    ExpectText(380, 212, "Make");
    ExpectText(380, 232, "Guess");
}

void ExpectBoard() {
    SDL_Surface* board = IMG_Load(kBoardPath);
    ASSERT_NE(board, nullptr) << IMG_GetError();
    SDL_Surface* converted = SDL_ConvertSurface(board, display.expected->format, SDL_SWSURFACE);
    SDL_BlitSurface(converted, nullptr, display.expected, nullptr);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(board);
}

// ---- Game states ----

// 3 red, 4 green, 6 blue, 5 yellow.
constexpr PegRow kSecret{3, 4, 6, 5};
// Against kSecret: one exact match (red) and no colour match.
constexpr PegRow kOneExact{3, 1, 1, 1};
constexpr int kOneExactBlack = 1;
constexpr int kOneExactWhite = 0;

GameState FreshGame() { return {kSecret, {}, {}, {}, 10, kBlack, 0}; }

std::string Describe(const PegRow& pegs) {
    std::ostringstream text;
    text << "{" << pegs[0] << ", " << pegs[1] << ", " << pegs[2] << ", " << pegs[3] << "}";
    return text.str();
}

std::string Describe(const GameState& state) {
    std::ostringstream text;
    text << "secret " << Describe(state.secret) << " " << Describe(state.secret_matched)
         << ", guess " << Describe(state.guess) << " " << Describe(state.guess_matched) << ", row "
         << state.row << ", selected_colour " << state.selected_colour << ", won " << state.won;
    return text.str();
}

testing::AssertionResult StateIs(const GameState& actual, const GameState& expected) {
    if (Describe(actual) == Describe(expected)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "state is\n  " << Describe(actual) << "\nexpected\n  " << Describe(expected);
}

KeyOutcome PressKeys(const std::vector<SDLKey>& keys, GameState& state,
                     PegLetters letters = PegLetters::kNone) {
    HoldKeys(keys);
    const KeyOutcome outcome = HandleKeyDown(display.screen, display.colours, state, letters);
    ReleaseKeys();
    return outcome;
}

ClickOutcome ClickAt(int x, int y, GameState& state, PegLetters letters = PegLetters::kNone) {
    PointAt(x, y);
    return HandleMouseButtonDown(display.screen, display.colours, state, letters);
}

// Every suite opens the dummy display once; every test starts on the
// backdrop with no key held and the pointer in a corner that is no area.
class GameScreen : public testing::Test {
protected:
    static void SetUpTestSuite() { OpenDisplay(); }
    static void TearDownTestSuite() { CloseDisplay(); }
    void SetUp() override {
        ASSERT_NE(display.screen, nullptr) << SDL_GetError();
        ASSERT_EQ(display.screen->format->BytesPerPixel, 4);
        ASSERT_NE(FontPicture(), nullptr) << IMG_GetError();
        ReleaseKeys();
        PointAt(0, 0);
        ClearScreens();
    }
    void TearDown() override { ReleaseKeys(); }
};

using ClickAreas = GameScreen;
using MenuButtons = GameScreen;
using HeldKeys = GameScreen;
using ScoredRow = GameScreen;
using GameEnd = GameScreen;
using NewGame = GameScreen;
using EventDispatch = GameScreen;
using ResumedGame = GameScreen;

// ---- Clicks ----

TEST_F(ClickAreas, SlotAreaIsTheSlotRectangleWithBothEndsInclusive) {
    struct Offset {
        int dx, dy;  // from the slot's top-left pixel (x_k, row_top + 1)
        bool hits;
    };
    constexpr Offset kOffsets[] = {
        {0, 0, true},    {38, 0, true},   {0, 28, true},   {38, 28, true},
        {-1, 14, false}, {39, 14, false}, {19, -1, false}, {19, 29, false},
    };
    constexpr PegColour kChosen = 6;  // blue
    for (int row : {10, 1}) {
        for (int slot = 0; slot < 4; ++slot) {
            for (const Offset& offset : kOffsets) {
                ClearScreens();
                GameState state = FreshGame();
                state.row = row;
                state.selected_colour = kChosen;
                GameState expected = state;
                const int x = kSlotLeft[slot] + offset.dx;
                const int y = RowTopOf(row) + 1 + offset.dy;
                EXPECT_EQ(ClickAt(x, y, state), ClickOutcome::kPainted);
                if (offset.hits) {
                    expected.guess[slot] = kChosen;
                    ExpectFill(SlotOf(slot, row), PegPixel(kChosen));
                } else {
                    ExpectFill(kIndicator, PegPixel(kChosen));
                }
                const std::string where = "row " + std::to_string(row) + ", click (" +
                                          std::to_string(x) + ", " + std::to_string(y) + ")";
                EXPECT_TRUE(StateIs(state, expected)) << where;
                EXPECT_TRUE(ScreenShowsExpected()) << where;
                EXPECT_EQ(display.updates, kWholeScreenUpdate) << where;
            }
        }
    }
}

TEST_F(ClickAreas, SlotOfTheRowAboveIsNoTarget) {
    // Row 9's slot 1 covers x 116 to 154 and y 385 to 413; row 10 is current.
    const int kPoints[][2] = {{116, 385}, {154, 413}, {135, 400}};
    for (const auto& point : kPoints) {
        ClearScreens();
        GameState state = FreshGame();
        const GameState expected = state;
        ClickAt(point[0], point[1], state);
        ExpectFill(kIndicator, PegPixel(state.selected_colour));
        EXPECT_TRUE(StateIs(state, expected)) << point[0] << ", " << point[1];
        EXPECT_TRUE(ScreenShowsExpected()) << point[0] << ", " << point[1];
    }
}

TEST_F(ClickAreas, PaletteCellsSelectWithBothEndsInclusiveAndGapsSelectNothing) {
    struct PaletteClick {
        int x, y;
        PegColour selects;  // 0 for none
    };
    std::vector<PaletteClick> clicks;
    for (const Cell& cell : kPalette) {
        clicks.push_back({cell.left, cell.top, cell.colour});
        clicks.push_back({cell.right, cell.top, cell.colour});
        clicks.push_back({cell.left, cell.bottom, cell.colour});
        clicks.push_back({cell.right, cell.bottom, cell.colour});
    }
    const PaletteClick kNothing[] = {
        {385, 326, 0}, {385, 329, 0}, {445, 327, 0}, {411, 310, 0}, {419, 310, 0},
        {415, 340, 0}, {359, 310, 0}, {471, 400, 0}, {385, 299, 0}, {445, 416, 0},
    };
    clicks.insert(clicks.end(), std::begin(kNothing), std::end(kNothing));
    // Starting from two colours shows a change away from either.
    for (PegColour before : {1, 8}) {
        for (const PaletteClick& click : clicks) {
            ClearScreens();
            GameState state = FreshGame();
            state.selected_colour = before;
            GameState expected = state;
            if (click.selects != 0) {
                expected.selected_colour = click.selects;
            }
            EXPECT_EQ(ClickAt(click.x, click.y, state), ClickOutcome::kPainted);
            ExpectFill(kIndicator, PegPixel(expected.selected_colour));
            const std::string where = "(" + std::to_string(click.x) + ", " +
                                      std::to_string(click.y) + ") from colour " +
                                      std::to_string(before);
            EXPECT_TRUE(StateIs(state, expected)) << where;
            EXPECT_TRUE(ScreenShowsExpected()) << where;
        }
    }
}

TEST_F(ClickAreas, ButtonClickAreasHaveBothEndsInclusive) {
    enum class Effect { kNewGame, kSubmit, kIndicatorOnly };
    struct ButtonClick {
        int x, y;
        Effect effect;
    };
    const ButtonClick kClicks[] = {
        {360, 110, Effect::kNewGame},       {470, 150, Effect::kNewGame},
        {360, 150, Effect::kNewGame},       {470, 110, Effect::kNewGame},
        {359, 110, Effect::kIndicatorOnly}, {360, 109, Effect::kIndicatorOnly},
        {471, 150, Effect::kIndicatorOnly}, {470, 151, Effect::kIndicatorOnly},
        {470, 250, Effect::kSubmit},        {360, 210, Effect::kSubmit},
        {470, 210, Effect::kSubmit},        {360, 250, Effect::kSubmit},
        {470, 251, Effect::kIndicatorOnly}, {471, 250, Effect::kIndicatorOnly},
        {359, 210, Effect::kIndicatorOnly}, {360, 209, Effect::kIndicatorOnly},
    };
    for (const ButtonClick& click : kClicks) {
        ClearScreens();
        GameState state = FreshGame();
        state.guess = kOneExact;
        GameState expected = state;
        const ClickOutcome outcome = ClickAt(click.x, click.y, state);
        EXPECT_EQ(outcome == ClickOutcome::kNewGame, click.effect == Effect::kNewGame)
            << click.x << ", " << click.y;
        if (click.effect == Effect::kSubmit) {
            expected.row = 9;
            expected.guess = {};
            ExpectScore(RowTopOf(10), kOneExactBlack, kOneExactWhite);
        }
        if (click.effect != Effect::kNewGame) {
            ExpectFill(kIndicator, PegPixel(state.selected_colour));
        }
        EXPECT_TRUE(StateIs(state, expected)) << click.x << ", " << click.y;
        EXPECT_TRUE(ScreenShowsExpected()) << click.x << ", " << click.y;
    }
}

// ---- The menu ----

TEST_F(MenuButtons, HoverAreasLightTheBoxesInTheMappedGreys) {
    struct Hover {
        int x, y;
        bool won;
        bool new_game_lit;
        bool make_guess_lit;
    };
    const Hover kHovers[] = {
        {469, 149, false, true, false},
        {361, 111, false, true, false},
        {470, 150, false, false, false},
        {360, 111, false, false, false},
        {361, 110, false, false, false},
        {469, 249, false, false, true},
        {361, 211, false, false, true},
        {470, 250, false, false, false},
        {361, 210, false, false, false},
        {0, 0, false, false, false},
        {kButtonX, kMakeGuessY, true, false, false},
        {kButtonX, kNewGameY, true, true, false},
    };
    for (const Hover& hover : kHovers) {
        ClearScreens();
        GameState state = FreshGame();
        state.won = hover.won ? 1 : 0;
        const GameState expected = state;
        PointAt(hover.x, hover.y);
        DrawMenu(display.screen, state);
        ExpectMenu(hover.new_game_lit, hover.make_guess_lit);
        EXPECT_TRUE(StateIs(state, expected));
        EXPECT_TRUE(ScreenShowsExpected())
            << "pointer (" << hover.x << ", " << hover.y << "), won " << hover.won;
        EXPECT_EQ(display.updates, Describe(kMenuStrip));
    }
}

// ---- Held keys ----

TEST_F(HeldKeys, CombinationsChooseAndPlaceInOneEvent) {
    enum class Repaint { kNothing, kIndicator, kSlots };
    struct KeyCase {
        const char* name;
        std::vector<SDLKey> keys;
        PegRow guess_before;
        PegColour colour_before;
        PegRow guess_after;
        PegColour colour_after;
        Repaint repaint;
        std::vector<int> slots;  // slot indexes repainted, for kSlots
        KeyOutcome outcome;
    };
    // clang-format off
    const KeyCase kCases[] = {
        // name, held keys,
        //   guess and colour before, guess and colour after, repaint, slots, outcome
        {"1 held, a pressed", {SDLK_1, SDLK_a},
         {}, 3, {1, 0, 0, 0}, 1, Repaint::kSlots, {0}, KeyOutcome::kRedrawMenu},
        {"a, z and v", {SDLK_a, SDLK_z, SDLK_v},
         {}, 3, {}, 8, Repaint::kIndicator, {}, KeyOutcome::kRedrawMenu},
        {"key with no function while 2 is held", {SDLK_2, SDLK_q},
         {0, 4, 0, 0}, 4, {0, 4, 0, 0}, 4, Repaint::kSlots, {1}, KeyOutcome::kRedrawMenu},
        {"several slot keys", {SDLK_s, SDLK_1, SDLK_3, SDLK_4},
         {0, 5, 0, 0}, 1, {3, 5, 3, 3}, 3, Repaint::kSlots, {0, 2, 3}, KeyOutcome::kRedrawMenu},
        {"key with no function", {SDLK_q},
         {1, 0, 0, 0}, 7, {1, 0, 0, 0}, 7, Repaint::kIndicator, {}, KeyOutcome::kRedrawMenu},
        {"keypad digits and keypad Enter", {SDLK_KP1, SDLK_KP2, SDLK_KP3, SDLK_KP4, SDLK_KP_ENTER},
         {2, 2, 2, 2}, 5, {2, 2, 2, 2}, 5, Repaint::kIndicator, {}, KeyOutcome::kRedrawMenu},
        {"Return with an empty slot", {SDLK_RETURN},
         {1, 2, 0, 4}, 2, {1, 2, 0, 4}, 2, Repaint::kIndicator, {}, KeyOutcome::kRedrawMenu},
        {"Escape", {SDLK_ESCAPE},
         {}, 6, {}, 6, Repaint::kIndicator, {}, KeyOutcome::kQuit},
        {"n with Escape", {SDLK_n, SDLK_ESCAPE},
         {1, 0, 0, 0}, 2, {1, 0, 0, 0}, 2, Repaint::kNothing, {}, KeyOutcome::kNewGame},
        {"n with colour and slot keys", {SDLK_n, SDLK_v, SDLK_1},
         {}, 2, {}, 2, Repaint::kNothing, {}, KeyOutcome::kNewGame},
    };
    // clang-format on
    for (const KeyCase& key_case : kCases) {
        ClearScreens();
        GameState state = FreshGame();
        state.guess = key_case.guess_before;
        state.selected_colour = key_case.colour_before;
        GameState expected = state;
        expected.guess = key_case.guess_after;
        expected.selected_colour = key_case.colour_after;
        EXPECT_EQ(PressKeys(key_case.keys, state), key_case.outcome) << key_case.name;
        if (key_case.repaint == Repaint::kIndicator) {
            ExpectFill(kIndicator, PegPixel(key_case.colour_after));
        }
        for (int slot : key_case.slots) {
            ExpectFill(SlotOf(slot, 10), PegPixel(key_case.colour_after));
        }
        EXPECT_TRUE(StateIs(state, expected)) << key_case.name;
        EXPECT_TRUE(ScreenShowsExpected()) << key_case.name;
        EXPECT_EQ(display.updates, key_case.repaint == Repaint::kNothing ? "" : kWholeScreenUpdate)
            << key_case.name;
    }
}

TEST_F(HeldKeys, EscapeWithReturnScoresTheFullRowFirst) {
    GameState state = FreshGame();
    state.guess = kOneExact;
    GameState expected = state;
    expected.row = 9;
    expected.guess = {};
    EXPECT_EQ(PressKeys({SDLK_ESCAPE, SDLK_RETURN}, state), KeyOutcome::kQuit);
    ExpectFill(kIndicator, PegPixel(state.selected_colour));
    ExpectScore(RowTopOf(10), kOneExactBlack, kOneExactWhite);
    EXPECT_TRUE(StateIs(state, expected));
    EXPECT_TRUE(ScreenShowsExpected());
}

// ---- Scoring a row on screen ----

struct PaintedScore {
    const char* name;
    PegRow secret;
    PegRow guess;
    int exact;
    int colour;
};
// 1 black, 2 white, 3 red, 4 green, 5 yellow, 6 blue, 7 cyan, 8 magenta.
// Between them the cases fill 1, 2 and 3 markers of the exact column and
// 1 to 4 of the colour column.
const PaintedScore kPaintedScores[] = {
    {"no colour in common", {3, 4, 6, 5}, {2, 1, 7, 8}, 0, 0},
    {"surplus guess pegs of a colour", {1, 1, 3, 4}, {1, 1, 1, 1}, 2, 0},
    {"full permutation", {1, 2, 3, 4}, {2, 1, 4, 3}, 0, 4},
    {"repeated guess colour counted once", {1, 2, 2, 3}, {2, 2, 4, 2}, 1, 1},
    {"repeats on both sides", {3, 3, 3, 1}, {1, 3, 3, 3}, 2, 2},
    {"three exact matches", {1, 2, 3, 4}, {1, 2, 3, 5}, 3, 0},
    {"three colour matches", {1, 2, 3, 4}, {2, 3, 1, 5}, 0, 3},
};

// RevealCode shows the cells one by one, left to right.
std::string FourWholeScreenUpdates() {
    return kWholeScreenUpdate + kWholeScreenUpdate + kWholeScreenUpdate + kWholeScreenUpdate;
}

TEST_F(ScoredRow, MarkersFillInOrderAndXMarksACountOfZero) {
    for (int row_top : {RowTopOf(10), RowTopOf(1)}) {
        for (const PaintedScore& score : kPaintedScores) {
            ClearScreens();
            PegRow secret_matched{};
            PegRow guess = score.guess;
            PegRow guess_matched{};
            const Sint32 result =
                EvaluateGuess(display.screen, score.secret, secret_matched, guess, guess_matched,
                              display.colours, row_top, PegLetters::kNone);
            ExpectScore(row_top, score.exact, score.colour);
            const std::string where =
                std::string(score.name) + " at row_top " + std::to_string(row_top);
            EXPECT_EQ(result, 0) << where;
            EXPECT_TRUE(ScreenShowsExpected()) << where;
            EXPECT_EQ(display.updates, kWholeScreenUpdate) << where;
            EXPECT_EQ(Describe(guess), Describe(PegRow{})) << where;
            EXPECT_EQ(Describe(secret_matched), Describe(PegRow{})) << where;
            EXPECT_EQ(Describe(guess_matched), Describe(PegRow{})) << where;
        }
    }
}

TEST_F(ScoredRow, WinShowsFourBlackMarkersTheMessageAndTheCodeAndKeepsTheRow) {
    constexpr PegRow kCode{6, 6, 2, 8};
    constexpr PegRow kAllPaired{1, 1, 1, 1};
    for (int row_top : {RowTopOf(10), RowTopOf(1)}) {
        ClearScreens();
        PegRow secret_matched{};
        PegRow guess = kCode;
        PegRow guess_matched{};
        const Sint32 result =
            EvaluateGuess(display.screen, kCode, secret_matched, guess, guess_matched,
                          display.colours, row_top, PegLetters::kNone);
        EXPECT_EQ(result, 1);
        // No "X" in the colour column: ExpectScore draws none on a win.
        ExpectScore(row_top, 4, 0);
        ExpectText(kMessageX, kMessageY, "You WIN!!!");
        ExpectReveal(kCode);
        EXPECT_TRUE(ScreenShowsExpected()) << "row_top " << row_top;
        EXPECT_EQ(display.updates, FourWholeScreenUpdates()) << "row_top " << row_top;
        EXPECT_EQ(Describe(guess), Describe(kCode));
        EXPECT_EQ(Describe(secret_matched), Describe(kAllPaired));
        EXPECT_EQ(Describe(guess_matched), Describe(kAllPaired));
    }
}

TEST_F(ScoredRow, TheTextsTheseChecksExpectLeaveInk) {
    // Without ink, a missing "X" or message would pass the comparisons.
    for (const char* text : {"X", "You WIN!!!", "You Lose!"}) {
        ClearScreens();
        ExpectText(kMessageX, kMessageY, text);
        EXPECT_FALSE(ScreenShowsExpected()) << text;
    }
}

TEST_F(ScoredRow, RevealPaintsExactlyTheFourCellsAndChangesNoState) {
    const PegRow secret{8, 1, 7, 2};
    RevealCode(display.screen, secret, display.colours, PegLetters::kNone);
    ExpectReveal(secret);
    EXPECT_TRUE(ScreenShowsExpected());
    EXPECT_EQ(display.updates, FourWholeScreenUpdates());
}

// ---- The end of a game ----

// Plays one row: each peg chosen with its colour key and placed with its
// slot key in one event, then Return.
void PlayRowByKeys(const PegRow& pegs, GameState& state) {
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(PressKeys({kColourKeyOf[pegs[slot] - 1], kSlotKeyOf[slot]}, state),
                  KeyOutcome::kRedrawMenu);
    }
    EXPECT_EQ(PressKeys({SDLK_RETURN}, state), KeyOutcome::kRedrawMenu);
}

// Plays one row with clicks: palette cell, slot, ..., Make Guess.
void PlayRowByClicks(const PegRow& pegs, GameState& state) {
    for (int slot = 0; slot < 4; ++slot) {
        const Cell& cell = kPalette[pegs[slot] - 1];
        EXPECT_EQ(ClickAt((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, state),
                  ClickOutcome::kPainted);
        EXPECT_EQ(ClickAt(kSlotLeft[slot] + 19, RowTopOf(state.row) + 15, state),
                  ClickOutcome::kPainted);
    }
    EXPECT_EQ(ClickAt(kButtonX, kMakeGuessY, state), ClickOutcome::kPainted);
}

struct Way {
    const char* name;
    void (*play_row)(const PegRow&, GameState&);
};
const Way kWays[] = {{"keys", PlayRowByKeys}, {"clicks", PlayRowByClicks}};

TEST_F(GameEnd, TenRowsWithoutAWinRevealTheCodeAndEndTheGame) {
    // Against kSecret: one exact match (red), two colour matches.
    constexpr PegRow kLosing{3, 5, 4, 1};
    for (const Way& way : kWays) {
        ClearScreens();
        GameState state = FreshGame();
        for (int row = 10; row >= 1; --row) {
            way.play_row(kLosing, state);
            EXPECT_EQ(state.row, row - 1) << way.name;
            EXPECT_EQ(state.won, 0) << way.name;
            for (int slot = 0; slot < 4; ++slot) {
                ExpectFill(SlotOf(slot, row), PegPixel(kLosing[slot]));
            }
            ExpectScore(RowTopOf(row), 1, 2);  // row 10 at 420 ... row 1 at 96
        }
        ExpectFill(kIndicator, PegPixel(kLosing[3]));
        ExpectReveal(kSecret);
        ExpectText(kMessageX, kMessageY, "You Lose!");
        GameState expected = FreshGame();
        expected.row = 0;
        expected.selected_colour = kLosing[3];
        EXPECT_TRUE(StateIs(state, expected)) << way.name;
        EXPECT_TRUE(ScreenShowsExpected()) << way.name;

        // An eleventh row can be neither composed nor submitted.
        way.play_row(kLosing, state);
        state.guess = kLosing;
        EXPECT_EQ(PressKeys({SDLK_RETURN}, state), KeyOutcome::kRedrawMenu);
        EXPECT_EQ(ClickAt(kButtonX, kMakeGuessY, state), ClickOutcome::kPainted);
        expected.guess = kLosing;
        EXPECT_TRUE(StateIs(state, expected)) << way.name << ", after the end";
        EXPECT_TRUE(ScreenShowsExpected()) << way.name << ", after the end";
    }
}

void WinByReturn(GameState& state) {
    state.guess = kSecret;
    PressKeys({SDLK_RETURN}, state);
    EXPECT_EQ(state.won, 1);
    EXPECT_EQ(state.row, 9);
}

void LoseTheTenthRowByReturn(GameState& state) {
    state.row = 1;
    state.guess = kOneExact;
    PressKeys({SDLK_RETURN}, state);
    EXPECT_EQ(state.won, 0);
    EXPECT_EQ(state.row, 0);
}

TEST_F(GameEnd, AfterAWinOrALossOnlyNewGameAndEscapeAct) {
    struct Ending {
        const char* name;
        void (*reach)(GameState&);
    };
    const Ending kEndings[] = {{"won", WinByReturn}, {"lost", LoseTheTenthRowByReturn}};
    enum class Act { kKeys, kClick, kMenu };
    enum class Effect { kIndicator, kQuit, kNewGame, kMenuUnlit, kMenuNewGameLit };
    struct Probe {
        const char* name;
        Act act;
        std::vector<SDLKey> keys;
        int x, y;  // pointer; y -1 for the middle of slot 1 of the current row
        bool full_row;
        Effect effect;
    };
    // clang-format off
    const Probe kProbes[] = {
        // name, act, keys, pointer x and y, full row first, effect
        {"palette click", Act::kClick, {}, 445, 310, false, Effect::kIndicator},
        {"colour and slot keys", Act::kKeys, {SDLK_z, SDLK_1}, 0, 0, false, Effect::kIndicator},
        {"click on a slot of the current row", Act::kClick, {}, 135, -1, false,
         Effect::kIndicator},
        {"Return with a full row", Act::kKeys, {SDLK_RETURN}, 0, 0, true, Effect::kIndicator},
        {"Make Guess click with a full row", Act::kClick, {}, 470, 250, true,
         Effect::kIndicator},
        {"Make Guess box under the pointer", Act::kMenu, {}, kButtonX, kMakeGuessY, false,
         Effect::kMenuUnlit},
        {"New Game box under the pointer", Act::kMenu, {}, kButtonX, kNewGameY, false,
         Effect::kMenuNewGameLit},
        {"New Game click", Act::kClick, {}, 360, 110, false, Effect::kNewGame},
        {"n", Act::kKeys, {SDLK_n}, 0, 0, false, Effect::kNewGame},
        {"Escape", Act::kKeys, {SDLK_ESCAPE}, 0, 0, false, Effect::kQuit},
    };
    // clang-format on
    for (const Ending& ending : kEndings) {
        for (const Probe& probe : kProbes) {
            GameState state = FreshGame();
            ending.reach(state);
            ClearScreens();
            if (probe.full_row) {
                state.guess = {2, 2, 2, 2};
            }
            const GameState expected = state;
            const int y = probe.y < 0 ? RowTopOf(state.row) + 15 : probe.y;
            PointAt(probe.x, y);
            bool new_game = false;
            bool quit = false;
            switch (probe.act) {
                case Act::kKeys: {
                    HoldKeys(probe.keys);
                    const KeyOutcome outcome =
                        HandleKeyDown(display.screen, display.colours, state, PegLetters::kNone);
                    ReleaseKeys();
                    new_game = outcome == KeyOutcome::kNewGame;
                    quit = outcome == KeyOutcome::kQuit;
                    break;
                }
                case Act::kClick:
                    new_game = HandleMouseButtonDown(display.screen, display.colours, state,
                                                     PegLetters::kNone) == ClickOutcome::kNewGame;
                    break;
                case Act::kMenu:
                    DrawMenu(display.screen, state);
                    break;
            }
            if (probe.effect == Effect::kIndicator || probe.effect == Effect::kQuit) {
                ExpectFill(kIndicator, PegPixel(state.selected_colour));
            }
            if (probe.effect == Effect::kMenuUnlit || probe.effect == Effect::kMenuNewGameLit) {
                ExpectMenu(probe.effect == Effect::kMenuNewGameLit, false);
            }
            const std::string where = std::string(ending.name) + ", " + probe.name;
            EXPECT_EQ(new_game, probe.effect == Effect::kNewGame) << where;
            EXPECT_EQ(quit, probe.effect == Effect::kQuit) << where;
            EXPECT_TRUE(StateIs(state, expected)) << where;
            EXPECT_TRUE(ScreenShowsExpected()) << where;
        }
    }
}

// ---- Starting a game ----

TEST_F(NewGame, StartGameFadesTheBoardInAndResetsEveryField) {
    GameState state{{9, 9, 9, 9}, {1, 1, 1, 1}, {1, 2, 3, 4}, {1, 1, 1, 1}, -3, 5, 1};
    testing::internal::CaptureStdout();
    const Sint32 result = StartGame(display.screen, kBoardPath, state);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result, 1);
    for (PegColour peg : state.secret) {
        EXPECT_GE(peg, 1);
        EXPECT_LE(peg, 8);
    }
    GameState expected = FreshGame();
    expected.secret = state.secret;
    EXPECT_TRUE(StateIs(state, expected));
    ExpectBoard();
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(NewGame, SecretIsTheHighBitsOfRandSeededWithTheTime) {
    // Retried when the calendar second ticks over during the call.
    for (int attempt = 0; attempt < 3; ++attempt) {
        GameState state{};
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(StartGame(display.screen, kBoardPath, state), 1);
        if (std::time(nullptr) != before) {
            continue;
        }
        std::srand(static_cast<unsigned>(before));
        PegRow expected{};
        for (Sint32& peg : expected) {
            peg = static_cast<Sint32>(1 + Sint64{std::rand()} * 8 / (Sint64{1} << 31));
        }
        EXPECT_EQ(Describe(state.secret), Describe(expected));
        return;
    }
    FAIL() << "the clock ticked during every attempt";
}

TEST_F(NewGame, MissingBoardPrintsItsMessageAndChangesNothing) {
    GameState state = FreshGame();
    state.row = 4;
    state.guess = {1, 0, 2, 0};
    const GameState expected = state;
    testing::internal::CaptureStdout();
    const Sint32 result = StartGame(display.screen, kMissingBoardPath, state);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_EQ(output, std::string("Board didnt load: ") + SDL_GetError() + "\n");
    EXPECT_TRUE(StateIs(state, expected));
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(NewGame, ColourTableHoldsTheMappedPegColours) {
    const Uint8 kRgb[8][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                              {255, 255, 0}, {0, 0, 255},     {0, 255, 255}, {255, 0, 255}};
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(display.colours[index], SDL_MapRGB(display.screen->format, kRgb[index][0],
                                                     kRgb[index][1], kRgb[index][2]))
            << "colour " << index + 1;
    }
}

TEST(ColourFromRandom, ScalesByTheHighBitsInSixtyFourBits) {
    struct RandomCase {
        Sint64 value;
        PegColour colour;
    };
    constexpr Sint64 kEighth = Sint64{1} << 28;  // 2^31 / 8
    const RandomCase kCases[] = {
        {0, 1},           {kEighth - 1, 1}, {kEighth, 2}, {7 * kEighth - 1, 7},
        {7 * kEighth, 8}, {INT_MAX, 8},  // 2^31 - 1: times 8 it overflows an int
    };
    for (const RandomCase& random : kCases) {
        EXPECT_EQ(ColourFromRandom(random.value, Sint64{1} << 31), random.colour) << random.value;
    }
    EXPECT_EQ(kRandomRange, Sint64{RAND_MAX} + 1);
}

// A C library whose rand stops at 2^15 - 1 still draws all eight colours,
// an eighth of its range each.
TEST(ColourFromRandom, ScalesBySmallerRandomRanges) {
    constexpr Sint64 kRange = 32768;
    for (PegColour colour = 1; colour <= 8; ++colour) {
        const Sint64 first = (colour - 1) * kRange / 8;
        EXPECT_EQ(ColourFromRandom(first, kRange), colour) << first;
        EXPECT_EQ(ColourFromRandom(first + kRange / 8 - 1, kRange), colour) << first;
    }
}

TEST(DataFiles, InstalledPathsOnlyWhenBothPicturesAreInstalled) {
    const char* const kInstalledBoard = ZORVIK_INSTALLED_DATA_DIR "/board.png";
    const char* const kInstalledFont = ZORVIK_INSTALLED_DATA_DIR "/14P_Copperplate_Blue.png";
    const bool installed = access(kInstalledBoard, F_OK) == 0 && access(kInstalledFont, F_OK) == 0;
    const DataPaths paths = FindDataFiles();
    EXPECT_STREQ(paths.board, installed ? kInstalledBoard : "board.png");
    EXPECT_STREQ(paths.font, installed ? kInstalledFont : "14P_Copperplate_Blue.png");
}

// ---- Event dispatch ----

Session NewSession(const char* board_path) {
    return {display.screen, display.colours, FreshGame(), board_path};
}

SDL_Event EventOfType(Uint8 type) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    return event;
}

TEST_F(EventDispatch, ActivationEventsLogOnlyTheApplicationBit) {
    struct Activation {
        Uint8 gain;
        Uint8 state;
        const char* output;
    };
    const Activation kActivations[] = {
        {1, SDL_APPACTIVE, "App activated\n"},
        {0, SDL_APPACTIVE, "App iconified\n"},
        {1, SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS, ""},
        {0, SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS, ""},
        {0, SDL_APPINPUTFOCUS, ""},
        {1, SDL_APPACTIVE | SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS, "App activated\n"},
        {0, SDL_APPACTIVE | SDL_APPINPUTFOCUS, "App iconified\n"},
        {2, SDL_APPACTIVE, "App activated\n"},
    };
    for (const Activation& activation : kActivations) {
        Session session = NewSession(kBoardPath);
        SDL_Event event = EventOfType(SDL_ACTIVEEVENT);
        event.active.gain = activation.gain;
        event.active.state = activation.state;
        testing::internal::CaptureStdout();
        const EventResult result = HandleEvent(event, session);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, EventResult::kWait);
        EXPECT_EQ(output, activation.output)
            << "gain " << int{activation.gain} << ", state " << int{activation.state};
        EXPECT_TRUE(StateIs(session.state, FreshGame()));
    }
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(EventDispatch, OtherEventsChangeNothing) {
    // Keys and pointer are set so that handling any of these as a key-down,
    // a click or a motion would paint: slot 1 black, a new game, the menu.
    HoldKeys({SDLK_a, SDLK_1});
    PointAt(kButtonX, kNewGameY);
    const Uint8 kTypes[] = {SDL_NOEVENT,       SDL_KEYUP,         SDL_MOUSEBUTTONUP,
                            SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION,
                            SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,   SDL_SYSWMEVENT,
                            SDL_VIDEORESIZE,   SDL_VIDEOEXPOSE,   SDL_USEREVENT};
    for (Uint8 type : kTypes) {
        Session session = NewSession(kBoardPath);
        testing::internal::CaptureStdout();
        EXPECT_EQ(HandleEvent(EventOfType(type), session), EventResult::kWait)
            << "type " << int{type};
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "type " << int{type};
        EXPECT_TRUE(StateIs(session.state, FreshGame())) << "type " << int{type};
        EXPECT_TRUE(ScreenShowsExpected()) << "type " << int{type};
        EXPECT_EQ(display.updates, "") << "type " << int{type};
    }
}

TEST_F(EventDispatch, QuitEventIsReportedAndHandlesNothing) {
    Session session = NewSession(kBoardPath);
    testing::internal::CaptureStdout();
    EXPECT_EQ(HandleEvent(EventOfType(SDL_QUIT), session), EventResult::kQuitRequested);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(StateIs(session.state, FreshGame()));
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(EventDispatch, KeyDownPaintsThenRedrawsTheMenuUnlessItQuitsOrStartsOver) {
    struct KeyEvent {
        const char* name;
        std::vector<SDLKey> keys;
        EventResult result;
        bool menu;
        bool new_game;
    };
    const KeyEvent kEvents[] = {
        {"key with no function", {SDLK_q}, EventResult::kWait, true, false},
        {"Escape", {SDLK_ESCAPE}, EventResult::kEscape, false, false},
        {"n with Escape", {SDLK_n, SDLK_ESCAPE}, EventResult::kWait, false, true},
    };
    for (const KeyEvent& key_event : kEvents) {
        ClearScreens();
        PointAt(kButtonX, kNewGameY);
        Session session = NewSession(kBoardPath);
        session.state.row = 7;
        GameState expected = session.state;
        HoldKeys(key_event.keys);
        EXPECT_EQ(HandleEvent(EventOfType(SDL_KEYDOWN), session), key_event.result)
            << key_event.name;
        ReleaseKeys();
        if (key_event.new_game) {
            expected = FreshGame();
            expected.secret = session.state.secret;
            ExpectBoard();
        } else {
            ExpectFill(kIndicator, PegPixel(expected.selected_colour));
        }
        if (key_event.menu) {
            ExpectMenu(true, false);
        }
        EXPECT_TRUE(StateIs(session.state, expected)) << key_event.name;
        EXPECT_TRUE(ScreenShowsExpected()) << key_event.name;
    }
}

TEST_F(EventDispatch, MotionRedrawsTheMenuOnly) {
    PointAt(kButtonX, kMakeGuessY);
    Session session = NewSession(kBoardPath);
    EXPECT_EQ(HandleEvent(EventOfType(SDL_MOUSEMOTION), session), EventResult::kWait);
    ExpectMenu(false, true);
    EXPECT_TRUE(StateIs(session.state, FreshGame()));
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(EventDispatch, NewGameClickStartsOverWithTheBoard) {
    PointAt(360, 110);
    Session session = NewSession(kBoardPath);
    session.state.row = 3;
    session.state.won = 1;
    EXPECT_EQ(HandleEvent(EventOfType(SDL_MOUSEBUTTONDOWN), session), EventResult::kWait);
    GameState expected = FreshGame();
    expected.secret = session.state.secret;
    ExpectBoard();
    EXPECT_TRUE(StateIs(session.state, expected));
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(EventDispatch, NewGameWithoutABoardFails) {
    Session session = NewSession(kMissingBoardPath);
    HoldKeys({SDLK_n});
    testing::internal::CaptureStdout();
    EXPECT_EQ(HandleEvent(EventOfType(SDL_KEYDOWN), session), EventResult::kBoardFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Board didnt load: ") + SDL_GetError() + "\n");
    EXPECT_TRUE(ScreenShowsExpected());
}

TEST_F(EventDispatch, EveryMouseButtonActsAtThePointerAlike) {
    // The events' own coordinates lie on the New Game button: a handler
    // that read them would start a new game instead of placing the peg.
    const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT,
                              SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN};
    constexpr PegColour kChosen = 7;  // cyan
    for (Uint8 button : kButtons) {
        ClearScreens();
        PointAt(kSlotLeft[2] + 19, RowTopOf(10) + 15);
        SDL_Event pushed = EventOfType(SDL_MOUSEBUTTONDOWN);
        pushed.button.button = button;
        pushed.button.state = SDL_PRESSED;
        pushed.button.x = kButtonX;
        pushed.button.y = kNewGameY;
        ASSERT_EQ(SDL_PushEvent(&pushed), 0);
        SDL_Event event;
        ASSERT_EQ(SDL_PollEvent(&event), 1);
        ASSERT_EQ(event.type, SDL_MOUSEBUTTONDOWN);
        Session session = NewSession(kBoardPath);
        session.state.selected_colour = kChosen;
        GameState expected = session.state;
        expected.guess[2] = kChosen;
        EXPECT_EQ(HandleEvent(event, session), EventResult::kWait) << "button " << int{button};
        ExpectFill(SlotOf(2, 10), PegPixel(kChosen));
        EXPECT_TRUE(StateIs(session.state, expected)) << "button " << int{button};
        EXPECT_TRUE(ScreenShowsExpected()) << "button " << int{button};
    }
}

// ---- Key letters on the pegs ----

// A peg as the screen should show it with letters. How a letter is drawn
// is checked pixel by pixel in peg_letters_test.cpp; the question here is
// whether every repaint of a peg, and only of a peg, letters it.
void ExpectLetteredPeg(const SDL_Rect& peg, PegColour colour) {
    PaintPeg(display.expected, peg, display.colours, colour, PegLetters::kShown);
}

// Plays one row with letters, by keys or by clicks. Slot 1 takes the
// row's last colour first and then its own painted over it, so that a
// letter left behind would show.
void PlayLetteredRow(bool by_keys, const PegRow& pegs, GameState& state) {
    constexpr PegLetters kLetters = PegLetters::kShown;
    const auto place = [&](int slot, PegColour colour) {
        if (by_keys) {
            EXPECT_EQ(PressKeys({kColourKeyOf[colour - 1], kSlotKeyOf[slot]}, state, kLetters),
                      KeyOutcome::kRedrawMenu);
            return;
        }
        const Cell& cell = kPalette[colour - 1];
        ClickAt((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, state, kLetters);
        ClickAt(kSlotLeft[slot] + 19, RowTopOf(state.row) + 15, state, kLetters);
    };
    place(0, pegs[3]);
    for (int slot = 0; slot < 4; ++slot) {
        place(slot, pegs[slot]);
    }
    if (by_keys) {
        PressKeys({SDLK_RETURN}, state, kLetters);
    } else {
        ClickAt(kButtonX, kMakeGuessY, state, kLetters);
    }
}

using LetteredPegs = GameScreen;

TEST_F(LetteredPegs, EveryPaintedPegCarriesItsLetterThroughALossAndAWin) {
    struct ScoredGuess {
        PegRow pegs;
        int exact;
        int colour;
    };
    // Against kSecret (3 4 6 5), and all eight colours between them.
    const ScoredGuess kRows[] = {{{1, 2, 7, 8}, 0, 0}, {{3, 5, 4, 1}, 1, 2}, {{6, 6, 2, 2}, 0, 1}};
    for (bool by_keys : {true, false}) {
        const std::string way = by_keys ? "keys" : "clicks";
        ClearScreens();
        GameState state = FreshGame();
        PegColour last_chosen = kBlack;
        for (int row = 10; row >= 1; --row) {
            const ScoredGuess& guess = kRows[(10 - row) % 3];
            PlayLetteredRow(by_keys, guess.pegs, state);
            for (int slot = 0; slot < 4; ++slot) {
                ExpectLetteredPeg(SlotOf(slot, row), guess.pegs[slot]);
            }
            ExpectScore(RowTopOf(row), guess.exact, guess.colour);
            last_chosen = guess.pegs[3];
        }
        ExpectLetteredPeg(kIndicator, last_chosen);
        for (int index = 0; index < 4; ++index) {
            ExpectLetteredPeg(RevealCellOf(index), kSecret[index]);
        }
        ExpectText(kMessageX, kMessageY, "You Lose!");
        EXPECT_EQ(state.row, 0) << way;
        EXPECT_TRUE(ScreenShowsExpected()) << way << ", lost";

        ClearScreens();
        state = FreshGame();
        PlayLetteredRow(by_keys, kSecret, state);
        for (int index = 0; index < 4; ++index) {
            ExpectLetteredPeg(SlotOf(index, 10), kSecret[index]);
            ExpectLetteredPeg(RevealCellOf(index), kSecret[index]);
        }
        ExpectLetteredPeg(kIndicator, kSecret[3]);
        ExpectScore(RowTopOf(10), 4, 0);
        ExpectText(kMessageX, kMessageY, "You WIN!!!");
        EXPECT_EQ(state.won, 1) << way;
        EXPECT_TRUE(ScreenShowsExpected()) << way << ", won";
    }
}

TEST_F(LetteredPegs, NewGameLettersTheFrameOfTheChosenColourAndAFailedOnePaintsNothing) {
    Session session = NewSession(kBoardPath);
    session.letters = PegLetters::kShown;
    session.state.row = 3;
    session.state.selected_colour = 6;
    HoldKeys({SDLK_n});
    EXPECT_EQ(HandleEvent(EventOfType(SDL_KEYDOWN), session), EventResult::kWait);
    GameState expected = FreshGame();
    expected.secret = session.state.secret;
    ExpectBoard();
    ExpectLetteredPeg(kIndicator, kBlack);
    EXPECT_TRUE(StateIs(session.state, expected));
    EXPECT_TRUE(ScreenShowsExpected());

    ClearScreens();
    Session failing = NewSession(kMissingBoardPath);
    failing.letters = PegLetters::kShown;
    testing::internal::CaptureStdout();
    EXPECT_EQ(HandleEvent(EventOfType(SDL_KEYDOWN), failing), EventResult::kBoardFailed);
    testing::internal::GetCapturedStdout();
    ReleaseKeys();
    EXPECT_TRUE(ScreenShowsExpected());
    EXPECT_EQ(display.updates, "");
}

// ---- A kept game painted again ----

// The keys of a game played through HandleEvent, each entry held at once.
struct KeptPlay {
    const char* name;
    std::vector<std::vector<SDLKey>> keys;
};

// Places pegs (colours 1 to 8) into slots 1 to 4 and submits them.
std::vector<std::vector<SDLKey>> RowKeys(const PegRow& pegs) {
    std::vector<std::vector<SDLKey>> keys;
    for (int slot = 0; slot < 4; ++slot) {
        keys.push_back({kColourKeyOf[pegs[slot] - 1], kSlotKeyOf[slot]});
    }
    keys.push_back({SDLK_RETURN});
    return keys;
}

KeptPlay Played(const char* name, const std::vector<PegRow>& rows,
                const std::vector<std::vector<SDLKey>>& after) {
    KeptPlay play{name, {}};
    for (const PegRow& row : rows) {
        const std::vector<std::vector<SDLKey>> keys = RowKeys(row);
        play.keys.insert(play.keys.end(), keys.begin(), keys.end());
    }
    play.keys.insert(play.keys.end(), after.begin(), after.end());
    return play;
}

// Against kSecret: no colour in common, and one exact with two colour matches.
constexpr PegRow kNoMatch{2, 1, 7, 8};
constexpr PegRow kLosingRow{3, 5, 4, 1};

const std::vector<KeptPlay> kKeptPlays = {
    Played("a colour chosen", {}, {{SDLK_f}}),
    Played("two rows, a peg and a colour", {kOneExact, kNoMatch}, {{SDLK_d, SDLK_2}, {SDLK_c}}),
    Played("won", {kNoMatch, kSecret}, {{SDLK_z}}),
    Played("lost", std::vector<PegRow>(10, kLosingRow), {{SDLK_s, SDLK_1}}),
};

// The game play left, kept as the page keeps it and read back, painted on
// a fresh screen (with the menu, as ResumeKeptGame draws it) is the
// screen play left, in the same state with the same rows.
TEST_F(ResumedGame, AKeptGameIsPaintedAsPlayLeftIt) {
    for (const KeptPlay& play : kKeptPlays) {
        for (PegLetters letters : {PegLetters::kNone, PegLetters::kShown}) {
            SCOPED_TRACE(std::string(play.name) +
                         (letters == PegLetters::kShown ? ", lettered" : ""));
            ClearScreens();
            Session session = NewSession(kBoardPath);
            session.letters = letters;
            // The chosen colour's frame as the board and the start leave it.
            PaintPeg(display.screen, kIndicator, display.colours, kBlack, letters);
            for (const std::vector<SDLKey>& keys : play.keys) {
                HoldKeys(keys);
                EXPECT_EQ(HandleEvent(EventOfType(SDL_KEYDOWN), session), EventResult::kWait);
                ReleaseKeys();
            }
            SDL_Surface* left =
                SDL_ConvertSurface(display.screen, display.screen->format, SDL_SWSURFACE);
            ASSERT_NE(left, nullptr) << SDL_GetError();
            ClearScreens();
            SDL_BlitSurface(left, nullptr, display.expected, nullptr);
            SDL_FreeSurface(left);

            const std::string kept = session.kept.data();
            GameState state{};
            ScoredRows rows;
            ASSERT_TRUE(DecodeSavedGame(kept.data(), kept.size(), state, rows)) << kept;
            PaintResumedGame(display.screen, display.colours, state, rows, letters);
            DrawMenu(display.screen, state);
            EXPECT_TRUE(ScreenShowsExpected()) << kept;
            EXPECT_TRUE(StateIs(state, session.state)) << kept;
            ASSERT_EQ(rows.count, session.narration.rows.count);
            for (Sint32 index = 0; index < rows.count; ++index) {
                EXPECT_EQ(rows.guesses[index], session.narration.rows.guesses[index]);
                EXPECT_EQ(rows.counts[index].exact, session.narration.rows.counts[index].exact);
                EXPECT_EQ(rows.counts[index].colour, session.narration.rows.counts[index].colour);
            }
        }
    }
}

}  // namespace
