// FontDrawText allocates nothing: every heap allocation of the process is
// counted (allocation_counter.h) while the game's texts are drawn with
// the real font picture, onto destinations of every depth, with the
// picture as loaded and converted to the display format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
    // Through a volatile pointer, as a compiler may drop a new that is
    // deleted at once.
    std::string* volatile kept = new std::string(64, 'x');
    delete kept;
    EXPECT_GT(AllocationCount(), before_new);
}

// Allocations SDL itself makes in one blit of a glyph-sized piece of
// picture onto destination, after a first blit of the pair. Classic SDL
// makes none; sdl12-compat makes none onto true-colour surfaces, but two
// (in 1.2.60) in every blit onto a paletted one. Those are the library's,
// not the font's.
long AllocationsOfOneLibraryBlit(SDL_Surface* picture, SDL_Surface* destination) {
    SDL_Rect source{0, 1, 8, 8};
    SDL_Rect target{kPenX, kPenY, 8, 8};
    SDL_BlitSurface(picture, &source, destination, &target);
    const long before = AllocationCount();
    target = {kPenX, kPenY, 8, 8};
    SDL_BlitSurface(picture, &source, destination, &target);
    return AllocationCount() - before;
}

// FontDrawText makes one blit per glyph; a space is no glyph.
long GlyphCount(const char* text) {
    return static_cast<long>(std::strlen(text)) - std::count(text, text + std::strlen(text), ' ');
}

// The most SDL allocates in the first blit of a picture onto the screen:
// classic SDL maps the pair without allocating, sdl12-compat allocates
// its blit map once.
constexpr long kLibraryFirstBlitAllocations = 1;

// The game's case: the 32-bit screen, every text, the first call (which
// also makes SDL map the picture onto the screen) and the calls after it.
TEST_F(FontDrawTextAllocation, GameTextsOnTheScreenAllocateNothing) {
    for (const PictureForm& form : kPictureForms) {
        const BitmapFont font =
            Scanned(form.display_format ? pictures_.converted : pictures_.loaded);
        EXPECT_LE(AllocationsOfOneDraw(screen_, font, kGameTexts[0]), kLibraryFirstBlitAllocations)
            << form.name << ": first call";
        for (const char* text : kGameTexts) {
            EXPECT_EQ(AllocationsOfOneDraw(screen_, font, text), 0) << form.name << ": " << text;
        }
    }
}

// The first blit of a picture onto a new 8-bit surface makes SDL build its
// colour translation table for the pair, once: SDL's allocation, not the
// font's, so only the calls after it are counted, and of those only what
// SDL's own blits allocate is allowed (nothing, but on sdl12-compat onto a
// paletted surface).
TEST_F(FontDrawTextAllocation, RepeatedCallsOnAnyDepthAllocateNothingOfTheirOwn) {
    for (const PictureForm& form : kPictureForms) {
        SDL_Surface* picture = form.display_format ? pictures_.converted : pictures_.loaded;
        const BitmapFont font = Scanned(picture);
        for (const int depth : kDestinationDepths) {
            SDL_Surface* destination =
                SDL_CreateRGBSurface(SDL_SWSURFACE, kSide, kSide, depth, 0, 0, 0, 0);
            ASSERT_NE(destination, nullptr) << SDL_GetError();
            const long per_blit = AllocationsOfOneLibraryBlit(picture, destination);
            for (const char* text : kGameTexts) {
                const long first = AllocationsOfOneDraw(destination, font, text);
                EXPECT_EQ(AllocationsOfOneDraw(destination, font, text),
                          GlyphCount(text) * per_blit)
                    << form.name << ", " << depth << " bits: " << text << " (first call: " << first
                    << ", SDL's own per blit: " << per_blit << ")";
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
