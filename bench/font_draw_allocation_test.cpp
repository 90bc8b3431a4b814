// FontDrawText allocates nothing: every heap allocation of the process is
// counted (allocation_counter.h) while the game's texts are drawn with
// the real font picture, onto destinations of every depth, with the
// picture as loaded and converted to the display format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SDL_image.h"
#include "allocation_counter.h"
#include "font.h"
#include "game_data.h"

namespace {

constexpr int kSide = 480;
constexpr Sint32 kPenX = 10;
constexpr Sint32 kPenY = 40;

struct PictureForm {
    const char* name;
    bool display_format;  // converted with SDL_DisplayFormatAlpha
};
constexpr PictureForm kPictureForms[] = {{"as loaded", false}, {"display format", true}};
constexpr int kDestinationDepths[] = {8, 16, 24, 32};

struct FontPictures {
    SDL_Surface* loaded;
    SDL_Surface* converted;
};

FontPictures OpenPictures() {
    FontPictures fixture{IMG_Load(kFontPicturePath), nullptr};
    if (fixture.loaded != nullptr) {
        fixture.converted = SDL_DisplayFormatAlpha(fixture.loaded);
    }
    return fixture;
}

// Allocations during one FontDrawText call.
long AllocationsOfOneDraw(SDL_Surface* destination, const BitmapFont& font, const char* text) {
    const long before = AllocationCount();
    FontDrawText(destination, font, kPenX, kPenY, text);
    return AllocationCount() - before;
}

class FontDrawTextAllocation : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen_ = SDL_SetVideoMode(kSide, kSide, 32, SDL_SWSURFACE);
        ASSERT_NE(screen_, nullptr) << SDL_GetError();
        pictures_ = OpenPictures();
        ASSERT_NE(pictures_.loaded, nullptr) << SDL_GetError();
        ASSERT_NE(pictures_.converted, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        SDL_FreeSurface(pictures_.converted);
        SDL_FreeSurface(pictures_.loaded);
        SDL_Quit();
    }
    SDL_Surface* screen_ = nullptr;
    FontPictures pictures_{};
};

BitmapFont Scanned(SDL_Surface* picture) {
    BitmapFont font{};
    font.surface = picture;
    FontScanGlyphs(font);
    return font;
}

// The counter must see what it is meant to see, or a zero proves nothing.
TEST_F(FontDrawTextAllocation, CounterSeesAllocationsOfSdlAndOfNew) {
    const long before = AllocationCount();
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    SDL_FreeSurface(surface);
    EXPECT_GT(AllocationCount(), before);
    const long before_new = AllocationCount();
    delete new std::string(64, 'x');
    EXPECT_GT(AllocationCount(), before_new);
}

// The game's case: the 32-bit screen, every text, the first call (which
// also makes SDL map the picture onto the screen) and the calls after it.
TEST_F(FontDrawTextAllocation, GameTextsOnTheScreenAllocateNothing) {
    for (const PictureForm& form : kPictureForms) {
        const BitmapFont font =
            Scanned(form.display_format ? pictures_.converted : pictures_.loaded);
        for (const char* text : kGameTexts) {
            EXPECT_EQ(AllocationsOfOneDraw(screen_, font, text), 0) << form.name << ": " << text;
            EXPECT_EQ(AllocationsOfOneDraw(screen_, font, text), 0) << form.name << ": " << text;
        }
    }
}

// The first blit of a picture onto a new 8-bit surface makes SDL build its
// colour translation table for the pair, once: SDL's allocation, not the
// font's, so only the calls after it must allocate nothing.
TEST_F(FontDrawTextAllocation, RepeatedCallsOnAnyDepthAllocateNothing) {
    for (const PictureForm& form : kPictureForms) {
        const BitmapFont font =
            Scanned(form.display_format ? pictures_.converted : pictures_.loaded);
        for (const int depth : kDestinationDepths) {
            SDL_Surface* destination =
                SDL_CreateRGBSurface(SDL_SWSURFACE, kSide, kSide, depth, 0, 0, 0, 0);
            ASSERT_NE(destination, nullptr) << SDL_GetError();
            for (const char* text : kGameTexts) {
                const long first = AllocationsOfOneDraw(destination, font, text);
                EXPECT_EQ(AllocationsOfOneDraw(destination, font, text), 0)
                    << form.name << ", " << depth << " bits: " << text << " (first call: " << first
                    << ")";
            }
            SDL_FreeSurface(destination);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
