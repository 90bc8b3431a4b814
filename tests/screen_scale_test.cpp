// The game's screen at a desktop's scale: the scale read off Xft.dpi,
// the game's pixels copied up into squares where the game scales its
// screen itself, and the pointer brought back to the game's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "desktop_scale.h"
#include "event_wait.h"
#include "scaled_screen.h"

namespace {

// The cap handed to the scale functions, and also the largest scale at which copying is tried.
constexpr int kLargest = 4;

// 96 dots per inch count as scale 1 and fractions are dropped, so 191.9 still gives 1 and 288
// gives 3. 960 would give 10 and is held at the largest. A value that is missing, zero, negative
// or not a number falls back to 1.
TEST(DesktopScale, XftDpiGivesTheWholeScaleRoundedDownBetweenOneAndTheLargest) {
    struct Case {
        const char* resources;
        int scale;
    };
    const Case kCases[] = {
        {"Xft.dpi: 96\n", 1},
        {"Xft.dpi:\t192\n", 2},
        {"Xft.dpi: 144\n", 1},  // GNOME's 150 %: half a pixel cannot be drawn
        {"Xft.dpi: 191.9\n", 1},
        {"Xft.dpi: 288\n", 3},
        {"Xft.dpi: 384\n", 4},
        {"Xft.dpi: 960\n", kLargest},
        {"Xft.dpi: 72\n", 1},
        {"Xft.dpi: 0\n", 1},
        {"Xft.dpi: -192\n", 1},
        {"Xft.dpi: large\n", 1},
        {"Xft.dpi: nan\n", 1},
        {"Xft.antialias: 1\nXft.hinting: 1\nXft.dpi: 192\nXcursor.size: 48\n", 2},
        {"*dpi: 192\n", 2},  // a wildcard entry names Xft.dpi too
        {"Xft.antialias: 1\n", 1},
        {"", 1},
        {nullptr, 1},
    };
    for (const Case& one : kCases) {
        SCOPED_TRACE(one.resources == nullptr ? "no resources" : one.resources);
        EXPECT_EQ(ScaleFromXResources(one.resources, kLargest), one.scale);
    }
    // Turning a NaN or an infinity into an int is undefined in C++, so both need a settled answer
    // before any conversion: 1 for NaN, the largest scale for infinity. The last check shows that
    // the cap wins over a dpi that asks for 2.
    EXPECT_EQ(ScaleFromDpi(std::nan(""), kLargest), 1);
    EXPECT_EQ(ScaleFromDpi(HUGE_VAL, kLargest), kLargest);
    EXPECT_EQ(ScaleFromDpi(192, 1), 1);
}

TEST(DesktopScale, AnyDriverButX11AndWaylandIsAtScaleOne) {
    EXPECT_EQ(DesktopScale("dummy", kLargest), 1);
    EXPECT_EQ(DesktopScale("", kLargest), 1);
}

// A surface of width by height pixels of bytes each, every pixel its own
// value (x + width * y + 1, kept to the depth).
SDL_Surface* NumberedSurface(int width, int height, int bytes) {
    // Zero masks let SDL pick its usual layout for the depth. If no surface can be made, the loop
    // is skipped and the null goes back to the caller, which asserts on it.
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bytes * 8, 0, 0, 0, 0);
    for (int y = 0; surface != nullptr && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Adding 1 keeps 0 free for pixels that were not written. In a surface 7 wide, pixel
            // (2, 1) gets 10. The surfaces used here have at most 48 pixels, so each value is
            // distinct even in one byte.
            const Uint32 value = static_cast<Uint32>(x + width * y + 1);
            // Rows are stepped by pitch, which counts bytes and may be larger than the width in
            // pixels times their size.
            Uint8* pixel = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
            for (int byte = 0; byte < bytes; ++byte) {
                pixel[byte] = static_cast<Uint8>(value >> (8 * byte));
            }
        }
    }
    return surface;
}

// The bytes are put together lowest first, the same order in which NumberedSurface writes them, so
// this works for 3-byte pixels as well.
Uint32 PixelAt(const SDL_Surface* surface, int x, int y) {
    const int bytes = surface->format->BytesPerPixel;
    const Uint8* pixel =
        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 value = 0;
    for (int byte = 0; byte < bytes; ++byte) {
        value |= static_cast<Uint32>(pixel[byte]) << (8 * byte);
    }
    return value;
}

TEST(ScaledScreen, EachPixelOfTheAreaBecomesASquareAndNothingOutsideIsTouched) {
    constexpr int kWidth = 7;
    constexpr int kHeight = 5;
    constexpr Uint32 kUntouched = 0;
    // The area touches no edge of the surface, so copying too much on any side would show. At
    // scale 3 it must fill x 6 to 17 and y 3 to 11 of the target.
    const SDL_Rect area{2, 1, 4, 3};
    for (int bytes = 1; bytes <= 4; ++bytes) {
        for (int scale = 2; scale <= kLargest; ++scale) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes a pixel, scale " << scale);
            SDL_Surface* from = NumberedSurface(kWidth, kHeight, bytes);
            SDL_Surface* to = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth * scale, kHeight * scale,
                                                   bytes * 8, 0, 0, 0, 0);
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            SDL_FillRect(to, nullptr, kUntouched);
            CopyScaledUp(from, area, scale, to);
            int wrong = 0;
            for (int y = 0; y < to->h; ++y) {
                for (int x = 0; x < to->w; ++x) {
                    // Whole division leads each target pixel back to its source: at scale 3 the
                    // columns 6, 7 and 8 all belong to column 2.
                    const int game_x = x / scale;
                    const int game_y = y / scale;
                    const bool inside = game_x >= area.x && game_x < area.x + area.w &&
                                        game_y >= area.y && game_y < area.y + area.h;
                    const Uint32 expected = inside ? PixelAt(from, game_x, game_y) : kUntouched;
                    wrong += PixelAt(to, x, y) != expected ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0);
            SDL_FreeSurface(to);
            SDL_FreeSurface(from);
        }
    }
}

// Both surfaces start out equal and only the listed pixels are altered. Changes at (1, 4) and (6,
// 1) span columns 1 to 6 and rows 1 to 4, hence {1, 1, 6, 4}. Changes outside the area must not
// widen the result.
TEST(ScaledScreen, TheChangedPartIsTheSmallestRectangleHoldingEveryChangeInTheArea) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changed;  // pixels that differ from what is shown
        SDL_Rect area;
        SDL_Rect part;  // w and h 0: none
    };
    const Case kCases[] = {
        {"nothing changed", {}, {0, 0, 8, 6}, {0, 0, 0, 0}},
        {"one pixel", {{3, 2}}, {0, 0, 8, 6}, {3, 2, 1, 1}},
        {"two corners", {{1, 4}, {6, 1}}, {0, 0, 8, 6}, {1, 1, 6, 4}},
        {"the first and last", {{0, 0}, {7, 5}}, {0, 0, 8, 6}, {0, 0, 8, 6}},
        {"outside the area", {{0, 0}, {7, 5}}, {1, 1, 5, 4}, {1, 1, 0, 0}},
        {"one inside, one out", {{2, 3}, {7, 5}}, {1, 1, 5, 4}, {2, 3, 1, 1}},
    };
    for (int bytes = 1; bytes <= 4; ++bytes) {
        for (const Case& one : kCases) {
            SCOPED_TRACE(testing::Message() << one.name << ", " << bytes << " bytes a pixel");
            SDL_Surface* from = NumberedSurface(8, 6, bytes);
            SDL_Surface* shown = NumberedSurface(8, 6, bytes);
            ASSERT_NE(from, nullptr);
            ASSERT_NE(shown, nullptr);
            // Altering the last byte catches a comparison that stops short of the pixel's full
            // size.
            for (const auto& [x, y] : one.changed) {
                // One byte of the pixel differs: the last.
                static_cast<Uint8*>(shown->pixels)[y * shown->pitch + x * bytes + bytes - 1] ^=
                    0x80;
            }
            const SDL_Rect part = ChangedPart(from, one.area, shown);
            EXPECT_EQ(part.w, one.part.w);
            EXPECT_EQ(part.h, one.part.h);
            // An empty part is known by its zero size; its position carries no meaning and is not
            // compared.
            if (one.part.w > 0) {
                EXPECT_EQ(part.x, one.part.x);
                EXPECT_EQ(part.y, one.part.y);
            }
            SDL_FreeSurface(shown);
            SDL_FreeSurface(from);
        }
    }
}

// Each test opens the video system afresh and closes it again, so no window or scale is carried
// from one test to the next through SDL.
class ScaledVideoTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(ScaledVideoTest, AScaledScreenIsTheGamesSizeAndShowsOnAWindowScaleTimesLarger) {
    SDL_Surface* screen = OpenScaledScreen(48, 32, 32, SDL_SWSURFACE, 3);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    const SDL_Surface* window = SDL_GetVideoSurface();
    ASSERT_NE(window, screen);
    EXPECT_EQ(screen->w, 48);
    EXPECT_EQ(screen->h, 32);
    EXPECT_EQ(window->w, 144);
    EXPECT_EQ(window->h, 96);
    // With the same depth and red mask, a colour mapped for the game's screen can be looked for
    // unchanged in the window.
    EXPECT_EQ(screen->format->BitsPerPixel, window->format->BitsPerPixel);
    EXPECT_EQ(screen->format->Rmask, window->format->Rmask);
    EXPECT_EQ(ScreenScale(screen), 3);
    const Uint32 red = SDL_MapRGB(screen->format, 255, 0, 0);
    SDL_Rect cell{10, 20, 1, 1};
    SDL_FillRect(screen, &cell, red);
    // Four zeros stand for the whole screen, as in SDL_UpdateRect. The pixel at (10, 20) becomes
    // the square from (30, 60) to (32, 62), and column 33 is the first one past it.
    ShowScaledArea(screen, 0, 0, 0, 0);
    for (int y = 60; y < 63; ++y) {
        for (int x = 30; x < 33; ++x) {
            EXPECT_EQ(PixelAt(window, x, y), red) << x << ", " << y;
        }
    }
    EXPECT_NE(PixelAt(window, 33, 60), red);
    // What the window already shows is not sent again, and a change is.
    const Uint32 blue = SDL_MapRGB(screen->format, 0, 0, 255);
    // This is the screen's last pixel, so its square ends in the window's far corner, (143, 95).
    // The area shown next holds just columns 40 to 47 and rows 30 and 31; the red square lies
    // outside it and must remain.
    cell.x = 47;
    cell.y = 31;
    SDL_FillRect(screen, &cell, blue);
    ShowScaledArea(screen, 40, 30, 8, 2);
    EXPECT_EQ(PixelAt(window, 143, 95), blue);
    EXPECT_EQ(PixelAt(window, 30, 60), red);
    // The scaled screen is a surface of its own and is freed here, while the window belongs to
    // SDL.
    SDL_FreeSurface(screen);
}

TEST_F(ScaledVideoTest, APalettedDisplayKeepsTheGameAtScaleOne) {
    SDL_Surface* screen = OpenScaledScreen(48, 32, 8, SDL_SWSURFACE, 2);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    // Some SDL builds give a true-colour screen even when 8 bits are asked for, and then there is
    // no paletted case to check.
    if (screen->format->palette == nullptr) {
        GTEST_SKIP() << "this SDL gives no paletted screen on the dummy driver";
    }
    // Here the game draws straight into SDL's own video surface, so the test does not free it.
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    EXPECT_EQ(screen->w, 48);
    EXPECT_EQ(ScreenScale(screen), 1);
}

// Positions are divided and rounded down: 95 / 3 gives 31 and 47 / 3 gives 15. Relative motion is
// scaled as well and keeps its sign, so -6 at scale 2 becomes -3.
TEST(ScaledPointer, PositionsAndMotionsComeInGamePixelsAndOtherEventsStayAsTheyAre) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 95;
    event.button.y = 47;
    ToGamePixels(event, 3);
    EXPECT_EQ(event.button.x, 31);
    EXPECT_EQ(event.button.y, 15);
    EXPECT_EQ(event.button.button, SDL_BUTTON_LEFT);
    // SDL_Event is a union, so it is cleared before it is used as another kind of event; otherwise
    // values from the last one would remain.
    event = SDL_Event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 1;
    event.motion.y = 30;
    event.motion.xrel = -6;
    event.motion.yrel = 4;
    ToGamePixels(event, 2);
    EXPECT_EQ(event.motion.x, 0);
    EXPECT_EQ(event.motion.y, 15);
    EXPECT_EQ(event.motion.xrel, -3);
    EXPECT_EQ(event.motion.yrel, 2);
    event = SDL_Event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_a;
    const SDL_Event key = event;
    ToGamePixels(event, 2);
    // The whole union is compared, which shows that no byte of a key event is taken for a pointer
    // position.
    EXPECT_EQ(std::memcmp(&event, &key, sizeof event), 0);
}

}  // namespace
