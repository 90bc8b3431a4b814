/*
 * These tests feed FontReadLine a prepared queue of key events and check the text it leaves in the
 * buffer, the pixels it leaves on screen and the Unicode setting it leaves in SDL. SetUp opens a
 * screen, scans a font of equal-width glyphs and empties the queue; ReadLine then queues the keys,
 * ends them with Return and makes the call. The whole input is queued before the call, so no
 * second thread has to type while the line is being read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "font.h"
#include "test_pictures.h"

namespace {

constexpr Sint32 kLineX = 4;
constexpr Sint32 kLineY = 10;
constexpr int kGlyphWidth = 3;  // every glyph and the space advance 3 pixels
constexpr Uint16 kBackspace = 8;
constexpr Uint16 kReturn = 13;

// Glyphs for codes 33 to 127, each body 3 columns wide.
SurfacePtr MonospacedPicture() {
    // The 95 bodies stand between 96 one-pixel runs, since code 127 needs a closing run too. The
    // picture ends on the last marker column, so it is 95 * 3 + 96 = 381 pixels wide.
    const std::vector<int> markers = MarkerColumnsFor(std::vector<int>(95, kGlyphWidth), 1);
    return MakeFontPicture(markers.back() + 1, 6, markers);
}

class FontReadLineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        screen_ = SDL_SetVideoMode(120, 40, 32, SDL_SWSURFACE);
        ASSERT_NE(screen_, nullptr) << SDL_GetError();
        picture_ = MonospacedPicture();
        // The font borrows the picture, so picture_ must live as long as font_ is in use, and the
        // surface must be set before the scan reads it.
        font_.surface = picture_.get();
        FontScanGlyphs(font_);
        SDL_FillRect(screen_, nullptr, SDL_MapRGB(screen_->format, 30, 30, 30));
        SDL_Event drained;
        // Opening the screen can queue events of its own, and a Return left over from an earlier
        // test would end the next line early.
        while (SDL_PollEvent(&drained)) {
        }
    }

    // Queues a key-down with that Unicode value followed by its key-up, as
    // a typist gives them.
    static void Type(Uint16 unicode) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.unicode = unicode;
        SDL_PushEvent(&event);
        // SDL_PushEvent copies the event, so the same variable can be reused. The key-up keeps the
        // Unicode value, so a reader that also took key-ups would double each character.
        event.type = SDL_KEYUP;
        event.key.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    // Types keys then Return, and reads a line into a heap buffer of
    // exactly capacity bytes, so that AddressSanitizer sees any overrun.
    std::string ReadLine(const char* initial, const std::vector<Uint16>& keys, Sint32 max_width,
                         size_t capacity) {
        for (Uint16 key : keys) {
            Type(key);
        }
        Type(kReturn);
        std::unique_ptr<char[]> buffer(new char[capacity]);
        // The initial text and its terminator must fit in capacity: "abc" just fills a buffer of
        // 4.
        std::memcpy(buffer.get(), initial, std::strlen(initial) + 1);
        FontReadLine(screen_, font_, kLineX, kLineY, max_width, buffer.get(), capacity);
        // The text is copied into the returned string before the buffer is freed.
        return buffer.get();
    }

    // This is SDL's own video surface, which SDL_Quit frees, so it is not held in a SurfacePtr.
    SDL_Surface* screen_ = nullptr;
    SurfacePtr picture_;
    BitmapFont font_{};
};

TEST_F(FontReadLineTest, EditsTheLineKeyByKey) {
    struct Case {
        const char* name;
        const char* initial;
        std::vector<Uint16> keys;
        Sint32 max_width;
        size_t capacity;
        const char* expected;
    };
    // Both limits are inclusive. With 9 pixels, "abc" fits and a fourth character would need 12;
    // with 4 bytes, three characters and the terminator fit. In the too-wide case Backspace turns
    // "abcde" into "abcd", still 12 pixels wide, so one more character goes and "abc" is left.
    const Case cases[] = {
        {"Return at once keeps the text", "abc", {}, 100, 16, "abc"},
        {"typing appends", "", {'h', 'i', ' ', '!'}, 100, 16, "hi !"},
        {"Backspace erases the last character", "ab", {kBackspace, 'c'}, 100, 16, "ac"},
        {"Backspace on an empty text", "", {kBackspace, kBackspace, 'x'}, 100, 16, "x"},
        {"127 is taken like a printable byte", "", {127}, 100, 16, "\x7f"},
        {"Unicode 0 and above 127 change nothing", "a", {0, 200, 0x263A, 9}, 100, 16, "a"},
        {"a character past the width is refused",
         "",
         {'a', 'b', 'c', 'd'},
         3 * kGlyphWidth,
         16,
         "abc"},
        {"too wide a text loses two characters to Backspace",
         "abcde",
         {kBackspace},
         3 * kGlyphWidth,
         16,
         "abc"},
        {"a character past the capacity is refused", "", {'a', 'b', 'c', 'd', 'e'}, 1000, 4, "abc"},
        {"the capacity still allows Backspace then typing",
         "abc",
         {kBackspace, 'z', 'y'},
         1000,
         4,
         "abz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLine(c.initial, c.keys, c.max_width, c.capacity), c.expected) << c.name;
    }
}

TEST_F(FontReadLineTest, RestoresTheUnicodeSettingAndIgnoresOtherEvents) {
    SDL_EnableUNICODE(0);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(ReadLine("", {'o', 'k'}, 100, 8), "ok");
    // An argument of -1 asks for the current setting without changing it, so 0 means the state
    // from before the call is back.
    EXPECT_EQ(SDL_EnableUNICODE(-1), 0);
}

TEST_F(FontReadLineTest, PaintsOnlyItsStripAndRestoresWhatWasUnderIt) {
    const Uint32 backdrop = SDL_MapRGB(screen_->format, 30, 30, 30);
    const int strip_bottom = kLineY + font_.height;  // exclusive
    EXPECT_EQ(ReadLine("", {'a', 'b', kBackspace, kBackspace}, 100, 8), "");
    // The second glyph was drawn from x = 7, outside the one glyph width where a cursor may
    // remain, so any trace of it fails the backdrop check.
    const Uint32 ink = Map(screen_, kInk);
    for (int y = 0; y < screen_->h; ++y) {
        for (int x = 0; x < screen_->w; ++x) {
            const Uint32 pixel = ReadPixel(screen_, x, y);
            if (y < kLineY || y >= strip_bottom) {
                ASSERT_EQ(pixel, backdrop) << "outside the strip at " << x << "," << y;
            } else if (x < kLineX || x >= kLineX + kGlyphWidth) {
                // The empty line shows at most the bar cursor at the pen.
                ASSERT_EQ(pixel, backdrop) << "erased text left at " << x << "," << y;
            } else {
                ASSERT_TRUE(pixel == backdrop || pixel == ink) << x << "," << y;
            }
        }
    }
}

}  // namespace
