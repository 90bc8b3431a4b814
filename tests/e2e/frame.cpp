/*
 * Answers questions about captured pictures by plain scans, row by row from the top left. Scans
 * that need only a yes or no stop at the first mismatch. Compare and CompareSquares go over the
 * whole window instead, since they count the mismatches as well as keep the first. No coordinate
 * is checked here, so areas must lie within the window and frames must hold all their pixels.
 */
#include "frame.h"

#include <cstdlib>

namespace e2e {

namespace {

// Both edges belong to the area, as in the loops of AreaIs and SameIn: left 3 and right 5 make
// columns 3, 4 and 5.
bool Inside(const Area& area, int x, int y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

bool InsideAny(const std::vector<Area>& areas, int x, int y) {
    for (const Area& area : areas) {
        if (Inside(area, x, y)) {
            return true;
        }
    }
    return false;
}

// The first device pixel of game pixel (x, y)'s square in frame that is
// not colour; nullopt when the whole square is.
std::optional<Point> FirstStrayInSquare(const ScaledFrame& frame, int x, int y,
                                        const Colour& colour) {
    for (int dy = 0; dy < frame.scale; ++dy) {
        for (int dx = 0; dx < frame.scale; ++dx) {
            // At scale 3, game pixel (5, 2) starts at device pixel (15, 6) and its square ends at
            // (17, 8).
            const Point device{x * frame.scale + dx, y * frame.scale + dy};
            if (!(frame.At(device.x, device.y) == colour)) {
                return device;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Colour> UniformColour(const Frame& frame, const Area& area) {
    // The top-left pixel stands for the whole area, so one pixel that differs from it gives
    // nullopt.
    const Colour first = frame.At(area.left, area.top);
    return AreaIs(frame, area, first) ? std::optional<Colour>(first) : std::nullopt;
}

bool AreaIs(const Frame& frame, const Area& area, const Colour& colour) {
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (!(frame.At(x, y) == colour)) {
                return false;
            }
        }
    }
    return true;
}

// Each channel is held to tolerance on its own: at 3, (10, 10, 10) is near (13, 7, 13) but not
// (14, 10, 10).
bool Near(const Colour& a, const Colour& b, int tolerance) {
    const auto near = [tolerance](int one, int other) {
        return std::abs(one - other) <= tolerance;
    };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

bool SameIn(const Frame& a, const Frame& b, const Area& area, int tolerance) {
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (!Near(a.At(x, y), b.At(x, y), tolerance)) {
                return false;
            }
        }
    }
    return true;
}

// With excluded empty, this compares the whole window.
bool SameOutside(const Frame& a, const Frame& b, const std::vector<Area>& excluded) {
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            if (!InsideAny(excluded, x, y) && !(a.At(x, y) == b.At(x, y))) {
                return false;
            }
        }
    }
    return true;
}

Difference Compare(const Frame& a, const Frame& b) {
    Difference difference{0, -1, -1};
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            // The count goes up only where the pixels differ, and its old value is 0 just once, so
            // the first position is never overwritten.
            if (!(a.At(x, y) == b.At(x, y)) && difference.count++ == 0) {
                difference.first_x = x;
                difference.first_y = y;
            }
        }
    }
    return difference;
}

Frame GamePixels(const ScaledFrame& frame) {
    Frame game;
    game.pixels.reserve(kWindowSize * kWindowSize);
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            // Pixels are pushed in the order Frame::At indexes them, x fastest.
            game.pixels.push_back(frame.At(x * frame.scale, y * frame.scale));
        }
    }
    return game;
}

// Given the frame's own GamePixels as expected, this checks only that each square is of one
// colour, not that the colour is right.
SquareDifference CompareSquares(const ScaledFrame& frame, const Frame& expected) {
    SquareDifference difference{0, {-1, -1}, {-1, -1}};
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            const std::optional<Point> stray = FirstStrayInSquare(frame, x, y, expected.At(x, y));
            if (stray && difference.count++ == 0) {
                difference.first = {x, y};
                difference.first_device = *stray;
            }
        }
    }
    return difference;
}

Point BrightestPixel(const Frame& frame) {
    Point brightest{0, 0};
    int most = -1;
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            const Colour colour = frame.At(x, y);
            // Strictly greater, so the earliest of equally bright pixels stays.
            if (colour.red + colour.green + colour.blue > most) {
                most = colour.red + colour.green + colour.blue;
                brightest = {x, y};
            }
        }
    }
    return brightest;
}

}  // namespace e2e
