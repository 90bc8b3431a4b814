// The board's geometry: every position the game paints and every area the
// pointer is tested against, in window pixels ((0, 0) top left, y down).
// Painting, hit tests and the board picture's generator all read this one
// table. Pure constants and constexpr arithmetic; nothing here touches SDL
// beyond its rectangle type.
#ifndef ZORVIK_GAME_GEOMETRY_H
#define ZORVIK_GAME_GEOMETRY_H

#include <SDL.h>

#include <array>

// A range of pointer positions, both ends inclusive on both axes.
struct Area {
    Sint32 left;
    Sint32 top;
    Sint32 right;
    Sint32 bottom;
};

// A point at which a text's pen starts (see FontDrawText) or a marker's
// top-left corner lies.
struct Point {
    Sint32 x;
    Sint32 y;
};

constexpr bool Contains(const Area& area, Sint32 x, Sint32 y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// The pixels a rectangle covers, as an inclusive area.
constexpr Area Covered(const SDL_Rect& rect) {
    return {rect.x, rect.y, rect.x + rect.w - 1, rect.y + rect.h - 1};
}

inline constexpr Sint32 kScreenWidth = 480;
inline constexpr Sint32 kScreenHeight = 480;
// Requested depth: 0 asks for the display's own, and any depth that comes
// back is accepted. A paletted screen gets the game's palette
// (GamePalette in screen_setup.h, built in screen_setup.cpp).
inline constexpr int kScreenBitsPerPixel = 0;

// Rows are numbered 10 (bottom, the first guess) to 1 (top).
inline constexpr Sint32 kFirstRow = 10;
inline constexpr Sint32 kRowHeight = 36;
inline constexpr Sint32 kRowOrigin = 60;

// The y reference of a row: 420 for row 10, 96 for row 1.
constexpr Sint32 RowTop(Sint32 row) { return row * kRowHeight + kRowOrigin; }

inline constexpr int kPegsPerRow = 4;

// Left edges of slots 1 to 4 (indexes 0 to 3) and of reveal cells 0 to 3.
inline constexpr std::array<Sint16, kPegsPerRow> kPegColumnX{116, 176, 236, 296};
inline constexpr Uint16 kSlotWidth = 39;
inline constexpr Uint16 kSlotHeight = 29;

// Slot index (0 to 3) of a row; its click area is the same pixels.
constexpr SDL_Rect SlotRect(int index, Sint32 row_top) {
    return {kPegColumnX[index], static_cast<Sint16>(row_top + 1), kSlotWidth, kSlotHeight};
}

// The hidden code, shown at the top of the board when a game ends.
inline constexpr Sint16 kRevealTop = 42;
inline constexpr Uint16 kRevealHeight = 24;
constexpr SDL_Rect RevealRect(int index) {
    return {kPegColumnX[index], kRevealTop, kSlotWidth, kRevealHeight};
}

inline constexpr SDL_Rect kSelectionIndicator{361, 437, 109, 24};

// A menu button: the box DrawMenu fills, the area that lights it, the
// area a click acts on, and its two label lines.
struct MenuButton {
    SDL_Rect box;
    Area hover;
    Area click;
    Point upper_label;
    Point lower_label;
    const char* upper_text;
    const char* lower_text;
};

inline constexpr MenuButton kNewGameButton{{361, 112, 108, 38},
                                           {361, 111, 469, 149},
                                           {360, 110, 470, 150},
                                           {380, 112},
                                           {380, 132},
                                           "New",
                                           "Game"};
inline constexpr MenuButton kMakeGuessButton{{361, 212, 108, 38},
                                             {361, 211, 469, 249},
                                             {360, 210, 470, 250},
                                             {380, 212},
                                             {380, 232},
                                             "Make",
                                             "Guess"};

// The part of the screen a menu redraw pushes to the display.
inline constexpr SDL_Rect kMenuStrip{360, 110, 120, 200};

// Where "You WIN!!!" and "You Lose!" are drawn.
inline constexpr Point kMessageAnchor{360, 40};

inline constexpr int kColourCount = 8;

// Click areas of the palette cells of colours 1 to 8 (indexes 0 to 7):
// odd colours on the left, even on the right, top to bottom. The program
// never paints them; the board picture shows the colours.
inline constexpr std::array<Area, kColourCount> kPaletteCells{{
    {360, 300, 410, 325},
    {420, 300, 470, 325},
    {360, 330, 410, 355},
    {420, 330, 470, 355},
    {360, 360, 410, 385},
    {420, 360, 470, 385},
    {360, 390, 410, 415},
    {420, 390, 470, 415},
}};

// Score markers: 4 by 4 squares in a 2 by 2 grid beside each row, filled
// top left, top right, bottom left, bottom right. Offsets are from the
// row's row_top.
inline constexpr Uint16 kMarkerSize = 4;
inline constexpr std::array<Point, kPegsPerRow> kMarkerOffsets{
    {{0, 8}, {10, 8}, {0, 18}, {10, 18}}};

// One column of markers; "X" stands at its no_match point when the count
// is 0.
struct MarkerColumn {
    Sint32 x;
    Point no_match;  // y relative to row_top
};
inline constexpr MarkerColumn kExactColumn{23, {22, 5}};
inline constexpr MarkerColumn kColourColumn{63, {62, 5}};

constexpr SDL_Rect MarkerRect(const MarkerColumn& column, int index, Sint32 row_top) {
    return {static_cast<Sint16>(column.x + kMarkerOffsets[index].x),
            static_cast<Sint16>(row_top + kMarkerOffsets[index].y), kMarkerSize, kMarkerSize};
}

#endif
