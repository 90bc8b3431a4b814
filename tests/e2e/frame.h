// One picture of the game window as the tests see it, and the questions
// they ask of its areas.
#ifndef ZORVIK_TESTS_E2E_FRAME_H
#define ZORVIK_TESTS_E2E_FRAME_H

#include <optional>
#include <vector>

#include "board_layout.h"
#include "colour.h"

namespace e2e {

// kWindowSize by kWindowSize colours, row after row from the top.
struct Frame {
    std::vector<Colour> pixels;
    Colour At(int x, int y) const { return pixels[y * kWindowSize + x]; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

// The colour of every pixel of area, when they are all the same.
std::optional<Colour> UniformColour(const Frame& frame, const Area& area);

// Whether every pixel of area has that colour.
bool AreaIs(const Frame& frame, const Area& area, const Colour& colour);

// Whether two colours differ by at most tolerance levels in every channel.
bool Near(const Colour& a, const Colour& b, int tolerance);

// Whether the two frames agree on every pixel of area, each channel
// within tolerance levels (0: exactly).
bool SameIn(const Frame& a, const Frame& b, const Area& area, int tolerance = 0);

// Whether the two frames agree on every pixel outside all of excluded.
bool SameOutside(const Frame& a, const Frame& b, const std::vector<Area>& excluded);

// The number of pixels where the frames differ, and the first of them.
struct Difference {
    int count;
    int first_x;
    int first_y;
};
Difference Compare(const Frame& a, const Frame& b);

// A picture of the window at its device resolution, where each game
// pixel should show as a scale by scale square of its colour:
// kWindowSize times scale pixels a side, row after row from the top.
struct ScaledFrame {
    int scale;
    std::vector<Colour> pixels;
    int Side() const { return kWindowSize * scale; }
    Colour At(int x, int y) const { return pixels[y * Side() + x]; }
};

// The game's picture in a scaled one: each game pixel the top-left
// device pixel of its square. Whether the squares are whole is for
// CompareSquares to say.
Frame GamePixels(const ScaledFrame& frame);

// The number of game pixels whose square in frame is not all of their
// colour in expected, the first of them (in game pixels, from the top
// left) and the first device pixel of its square that is not.
struct SquareDifference {
    int count;
    Point first;         // (-1, -1) when count is 0
    Point first_device;  // (-1, -1) when count is 0
};
SquareDifference CompareSquares(const ScaledFrame& frame, const Frame& expected);

// The pixel whose channels add up to the most, the first such from the
// top left: where a fade from black changes most at every pass.
Point BrightestPixel(const Frame& frame);

}  // namespace e2e

#endif
