// Colours as the end-to-end tests read them off the screen, and the eight
// peg colours the game paints.
#ifndef ZORVIK_TESTS_E2E_COLOUR_H
#define ZORVIK_TESTS_E2E_COLOUR_H

#include <array>
#include <cstdint>
#include <ostream>

namespace e2e {

struct Colour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// Peg colours 1 to 8 at indexes 0 to 7: black, white, red, green, yellow,
// blue, cyan, magenta. Black and white also colour the score markers.
inline constexpr std::array<Colour, 8> kPegColours{{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {0, 255, 255},
    {255, 0, 255},
}};

constexpr Colour PegColour(int colour) { return kPegColours[colour - 1]; }

inline std::ostream& operator<<(std::ostream& out, const Colour& colour) {
    return out << '(' << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue}
               << ')';
}

}  // namespace e2e

#endif
