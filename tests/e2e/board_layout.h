// Where the game paints and where the player points, in window pixels
// ((0, 0) top left, y down), written down here on the test side so that
// the end-to-end tests check the game against the intended layout
// rather than against the game's own constants.
#ifndef ZORVIK_TESTS_E2E_BOARD_LAYOUT_H
#define ZORVIK_TESTS_E2E_BOARD_LAYOUT_H

#include <array>

#include "colour.h"

namespace e2e {

// A range of pixels, both ends inclusive.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
};

struct Point {
    int x;
    int y;
};

inline constexpr int kWindowSize = 480;
inline constexpr int kRowCount = 10;  // row 10 (bottom) is played first, row 1 last
inline constexpr int kPegsPerRow = 4;
inline constexpr int kColourCount = 8;

// The y reference of a row: 420 for row 10, 96 for row 1.
constexpr int RowTop(int row) { return row * 36 + 60; }

inline constexpr std::array<int, kPegsPerRow> kPegColumnLeft{116, 176, 236, 296};

// Slot index 0 to 3 of a row: painted pixels and click area alike.
constexpr Area SlotArea(int index, int row) {
    return {kPegColumnLeft[index], RowTop(row) + 1, kPegColumnLeft[index] + 38, RowTop(row) + 29};
}

// Cell i (0 to 3) of the strip where the hidden code is shown.
constexpr Area RevealArea(int index) {
    return {kPegColumnLeft[index], 42, kPegColumnLeft[index] + 38, 65};
}

// The marker columns beside a row: black markers for pegs in the right
// place, white ones for right colours elsewhere. Each marker is a 4 by 4
// square; they fill top left, top right, bottom left, bottom right. A
// column with no marker shows "X" instead.
inline constexpr int kExactColumnLeft = 23;
inline constexpr int kColourColumnLeft = 63;
inline constexpr std::array<Point, 4> kMarkerOffsets{{{0, 8}, {10, 8}, {0, 18}, {10, 18}}};

constexpr Area MarkerArea(int column_left, int index, int row) {
    const Point offset = kMarkerOffsets[index];
    const int left = column_left + offset.x;
    const int top = RowTop(row) + offset.y;
    return {left, top, left + 3, top + 3};
}

// Everything a column of a row may show, with a margin: its markers and
// its "X" (whose pen starts one pixel left of and three above the first
// marker). The exact column's area stays clear of the colour column's.
constexpr Area MarkerColumnArea(int column_left, int row) {
    return {column_left - 3, RowTop(row) + 2, column_left + 30, RowTop(row) + 31};
}

inline constexpr Area kSelectionIndicator{361, 437, 469, 460};

// The strip that a menu redraw updates, and the two buttons in it.
inline constexpr Area kMenuStrip{360, 110, 479, 309};
inline constexpr Point kNewGameButton{415, 130};
// A spot on the title, where the pointer works nothing.
inline constexpr Point kTitleSpot{240, 15};
inline constexpr Point kMakeGuessButton{415, 230};
// Pixels of the button boxes that no label covers.
inline constexpr Point kNewGameBoxPixel{363, 114};
inline constexpr Point kMakeGuessBoxPixel{363, 214};
inline constexpr Colour kButtonGrey{200, 200, 200};
inline constexpr Colour kButtonLitGrey{240, 240, 240};

// Where "You WIN!!!" and "You Lose!" start, and the board area that only
// those messages paint.
inline constexpr Point kMessageAnchor{360, 40};
inline constexpr Area kMessageArea{340, 30, 479, 80};

// The middle of the palette cell of colour 1 to 8: odd colours on the
// left, even ones on the right, top to bottom, each 51 by 26 pixels.
constexpr Point PaletteCellCentre(int colour) {
    return {360 + (colour - 1) % 2 * 60 + 25, 300 + (colour - 1) / 2 * 30 + 12};
}

constexpr Point Centre(const Area& area) {
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

}  // namespace e2e

#endif
