// PaintPeg allocates nothing, with letters or without: every heap
// allocation of the process is counted (allocation_counter.h) while every
// colour is painted into every kind of peg, on a paletted and on a
// true-colour screen of the dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "allocation_counter.h"
#include "peg_letters.h"
#include "screen_setup.h"
#include "start.h"

namespace {

constexpr int kDepths[] = {8, 32};
constexpr PegLetters kLetterModes[] = {PegLetters::kNone, PegLetters::kShown};

TEST(PegPaintAllocation, EveryPegOnEveryDepthAllocatesNothing) {
    // The counter must see what it is meant to see, or a zero proves nothing.
    const long before_new = AllocationCount();
    delete new std::string(64, 'x');
    ASSERT_GT(AllocationCount(), before_new);

    const SDL_Rect kPegs[] = {SlotRect(0, RowTop(kFirstRow)), RevealRect(3), kSelectionIndicator};
    for (const int depth : kDepths) {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Surface* screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, depth, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        PrepareScreen(screen);
        const ColourTable colours = MapColours(screen->format);
        for (const PegLetters letters : kLetterModes) {
            for (const SDL_Rect& peg : kPegs) {
                for (PegColour colour = 1; colour <= kColourCount; ++colour) {
                    const long before = AllocationCount();
                    PaintPeg(screen, peg, colours, colour, letters);
                    EXPECT_EQ(AllocationCount() - before, 0)
                        << depth << " bits, colour " << colour << ", letters "
                        << (letters == PegLetters::kShown);
                }
            }
        }
        SDL_Quit();
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
