// Bad data: picture files that are missing, empty, cut short, no picture
// or a directory; font pictures without runs, with too many, of one
// pixel, and of every depth; typing past the line input's width and
// buffer; pen positions at the ends of the 32-bit range. Each must give
// its documented message and result and touch no memory outside its own:
// run these under the sanitizer build too, where AddressSanitizer sees
// every read or write past a picture, a table or a buffer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "font.h"
#include "game.h"
#include "start.h"
#include "test_pictures.h"

namespace {

using Bytes = std::vector<Uint8>;

const std::string kDataDir = ZORVIK_DATA_DIR;

// A fresh directory under the system's temporary folder, removed with
// everything in it when the test program ends (not when a child process
// of a test does).
const std::string& ScratchDir() {
    static const pid_t owner = getpid();
    static const std::string dir = [] {
        std::string pattern = testing::TempDir() + "zorvik_bad_data_XXXXXX";
        const char* made = mkdtemp(pattern.data());
        return std::string(made != nullptr ? made : "");
    }();
    static const bool removal_registered = [] {
        return std::atexit([] {
                   if (getpid() == owner && !dir.empty()) {
                       std::system(("rm -rf '" + dir + "'").c_str());
                   }
               }) == 0;
    }();
    (void)removal_registered;
    return dir;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

// ---- Files that are no picture ----

struct BadFile {
    const char* name;
    std::string path;
};

// The five kinds of bad picture file, made anew in the scratch directory.
std::vector<BadFile> BadPictureFiles() {
    const Bytes board = ReadFile(kDataDir + "/board.png");
    const std::string text = "not a picture, just some words\n";
    const std::string directory = ScratchDir() + "/directory.png";
    mkdir(directory.c_str(), 0755);
    return {
        {"no file", ScratchDir() + "/no-such-file.png"},
        {"an empty file", WriteFile("empty.png", {})},
        {"a truncated PNG",
         WriteFile("truncated.png", Bytes(board.begin(), board.begin() + board.size() / 3))},
        {"a file that is not a picture", WriteFile("words.png", Bytes(text.begin(), text.end()))},
        {"a directory", directory},
    };
}

class BadBoardPicture : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_F(BadBoardPicture, StartGamePrintsTheReasonReturns0AndChangesNothing) {
    SDL_Surface* screen =
        SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel, SDL_ANYFORMAT);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    // A game in its fourth row, which a failed new game must leave alone.
    const GameState in_play{{3, 1, 4, 1}, {0, 0, 0, 0}, {5, 0, 2, 0}, {0, 0, 0, 0}, 7, 6, 0};
    for (const BadFile& file : BadPictureFiles()) {
        GameState state = in_play;
        SDL_ClearError();
        testing::internal::CaptureStdout();
        const Sint32 result = StartGame(screen, file.path.c_str(), state);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string reason = SDL_GetError();
        EXPECT_EQ(result, 0) << file.name;
        EXPECT_FALSE(reason.empty()) << file.name;
        EXPECT_EQ(printed, "Board didnt load: " + reason + "\n") << file.name;
        EXPECT_EQ(std::memcmp(&state, &in_play, sizeof state), 0) << file.name;
    }
}

// A PNG cut off inside a chunk before its image data (here the font
// picture's first 44 bytes, inside its bKGD chunk). SDL_image 1.2 does not
// check its reads, so IMG_Load goes on parsing stale bytes and never
// returns; the game must refuse such a file before IMG_Load sees it. Run
// in a child process with an alarm, so that a hang fails the test instead
// of blocking the suite.
TEST_F(BadBoardPicture, PngCutInsideAChunkBeforeTheImageIsRefusedInTime) {
    constexpr unsigned kSecondsAllowed = 10;
    constexpr size_t kCutAt = 44;  // signature 8, IHDR 25, then 11 of bKGD's 18 bytes
    const Bytes font = ReadFile(kDataDir + "/14P_Copperplate_Blue.png");
    ASSERT_GT(font.size(), kCutAt);
    const std::string path =
        WriteFile("cut_in_chunk.png", Bytes(font.begin(), font.begin() + kCutAt));
    SDL_Surface* screen =
        SDL_SetVideoMode(kScreenWidth, kScreenHeight, kScreenBitsPerPixel, SDL_ANYFORMAT);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    const ChildResult result = RunInChild([&] {
        std::signal(SIGALRM, SIG_DFL);  // an inherited "ignore" would keep it alive
        alarm(kSecondsAllowed);
        GameState state{};
        const Sint32 started = StartGame(screen, path.c_str(), state);
        std::printf("|%d|%s", started, SDL_GetError());
        std::fflush(stdout);
    });
    ASSERT_EQ(result.exit_status, 0)
        << "StartGame did not return within " << kSecondsAllowed << " s";
    const size_t result_at = result.output.rfind("|0|");
    ASSERT_NE(result_at, std::string::npos) << result.output;
    const std::string reason = result.output.substr(result_at + 3);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(result.output.substr(0, result_at), "Board didnt load: " + reason + "\n");
}

TEST(BadFontPicture, NoneOfTheBadFilesLoads) {
    for (const BadFile& file : BadPictureFiles()) {
        SDL_ClearError();
        SDL_Surface* picture = IMG_Load(file.path.c_str());
        EXPECT_EQ(picture, nullptr) << file.name;
        EXPECT_STRNE(SDL_GetError(), "") << file.name;
        SDL_FreeSurface(picture);
    }
}

// ---- Font pictures of unusual shapes and every depth ----

void PutLittleEndian(Bytes& out, Uint32 value, int bytes) {
    for (int index = 0; index < bytes; ++index) {
        out.push_back(static_cast<Uint8>(value >> (8 * index)));
    }
}

// A Windows bitmap of the surface at its own depth: 8 bits with its
// palette, 16 and 32 bits with its colour masks (BI_BITFIELDS; for 32 bits
// the alpha mask too, which SDL_image reads there), 24 bits plain. Rows
// are stored bottom up, each padded to 4 bytes.
Bytes EncodeBmp(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    const int bytes_per_pixel = format->BytesPerPixel;
    const bool paletted = bytes_per_pixel == 1;
    const bool masked = bytes_per_pixel == 2 || bytes_per_pixel == 4;
    const Uint32 palette_bytes = paletted ? 4 * 256 : bytes_per_pixel == 4 ? 16 : masked ? 12 : 0;
    const Uint32 row_bytes = (static_cast<Uint32>(surface->w * bytes_per_pixel) + 3) & ~3u;
    const Uint32 pixel_offset = 14 + 40 + palette_bytes;
    Bytes out{'B', 'M'};
    PutLittleEndian(out, pixel_offset + row_bytes * surface->h, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, pixel_offset, 4);
    PutLittleEndian(out, 40, 4);  // BITMAPINFOHEADER
    PutLittleEndian(out, static_cast<Uint32>(surface->w), 4);
    PutLittleEndian(out, static_cast<Uint32>(surface->h), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, format->BitsPerPixel, 2);
    PutLittleEndian(out, masked ? 3 : 0, 4);  // BI_BITFIELDS or BI_RGB
    PutLittleEndian(out, row_bytes * surface->h, 4);
    PutLittleEndian(out, 2835, 4);  // 72 dots per inch, both ways
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, paletted ? 256 : 0, 4);
    PutLittleEndian(out, 0, 4);
    if (paletted) {
        for (int index = 0; index < 256; ++index) {
            const SDL_Color& colour = format->palette->colors[index];
            out.insert(out.end(), {colour.b, colour.g, colour.r, 0});
        }
    } else if (masked) {
        PutLittleEndian(out, format->Rmask, 4);
        PutLittleEndian(out, format->Gmask, 4);
        PutLittleEndian(out, format->Bmask, 4);
        if (bytes_per_pixel == 4) {
            PutLittleEndian(out, format->Amask, 4);
        }
    }
    for (int y = surface->h - 1; y >= 0; --y) {
        const size_t row_start = out.size();
        for (int x = 0; x < surface->w; ++x) {
            const Uint32 pixel = ReadPixel(surface, x, y);
            if (bytes_per_pixel == 3) {  // blue, green, red
                Uint8 red, green, blue;
                SDL_GetRGB(pixel, format, &red, &green, &blue);
                out.insert(out.end(), {blue, green, red});
            } else {
                PutLittleEndian(out, pixel, bytes_per_pixel);
            }
        }
        out.resize(row_start + row_bytes, 0);
    }
    return out;
}

constexpr int kFirstGlyph = 33;
constexpr int kLastCode = 255;
constexpr int kGlyphCodes = kLastCode - kFirstGlyph + 1;  // 223, '!' to 255

// Every byte value 1 to 255 once, NUL-terminated.
std::string EveryCode() {
    std::string text;
    for (int code = 1; code <= kLastCode; ++code) {
        text.push_back(static_cast<char>(code));
    }
    return text;
}

// runs one-pixel runs with a body of body_width columns between each two.
std::vector<int> EvenRuns(int runs, int body_width) {
    std::vector<int> columns;
    for (int run = 0; run < runs; ++run) {
        columns.push_back(run * (body_width + 1));
    }
    return columns;
}

struct FontFileCase {
    const char* name;
    int width;
    int height;
    std::vector<int> marker_columns;
    int bits_per_pixel;
    Sint32 runs;        // recorded by the scan
    Sint32 every_code;  // the width of EveryCode() in pixels
};

// Glyphs for every code from '!' to 255: 224 runs with bodies of 2.
constexpr int kFullBody = 2;
constexpr int kFullRuns = kGlyphCodes + 1;
constexpr int kFullWidth = kFullRuns + kGlyphCodes * kFullBody;
// The space and each code that has a glyph advance by one body.
constexpr Sint32 kFullTextWidth = (kGlyphCodes + 1) * kFullBody;

std::vector<FontFileCase> FontFileCases() {
    const std::vector<int> full = EvenRuns(kFullRuns, kFullBody);
    return {
        // The table of a fresh font is all 0, so without runs even the
        // space advances by 0.
        {"no marker runs", 20, 6, {}, 32, 0, 0},
        // 300 runs, a body of 1 between each two: the table keeps 256,
        // enough for every code.
        {"more than 256 runs", 600, 4, EvenRuns(300, 1), 8, kMaxMarkerRuns, kGlyphCodes + 1},
        {"1 by 1, a marker pixel", 1, 1, {0}, 32, 1, 0},
        {"1 by 1, background", 1, 1, {}, 24, 0, 0},
        {"paletted", kFullWidth, 7, full, 8, kFullRuns, kFullTextWidth},
        {"16-bit", kFullWidth, 7, full, 16, kFullRuns, kFullTextWidth},
        {"24-bit", kFullWidth, 7, full, 24, kFullRuns, kFullTextWidth},
        {"32-bit", kFullWidth, 7, full, 32, kFullRuns, kFullTextWidth},
    };
}

// Pen positions on the destination, partly off it on every side, and far
// off it.
struct Pen {
    Sint32 x;
    Sint32 y;
};
constexpr Pen kPens[] = {{0, 0}, {5, 3}, {-7, -2}, {60, 30}, {-100000, 5}, {100000, -100000}};

void DrawEverywhere(const BitmapFont& font, const std::string& text) {
    for (int depth : {8, 16, 24, 32}) {
        SurfacePtr destination = MakeSurface(64, 32, depth);
        for (const Pen& pen : kPens) {
            FontDrawText(destination.get(), font, pen.x, pen.y, text.c_str());
            FontDrawCentred(destination.get(), font, pen.y, text.c_str());
        }
    }
}

TEST(BadFontPicture, ScansAndDrawsEveryCodeWithoutReadingOutside) {
    const std::string every_code = EveryCode();
    for (const FontFileCase& c : FontFileCases()) {
        SurfacePtr drawn = MakeFontPicture(c.width, c.height, c.marker_columns, c.bits_per_pixel);
        const std::string path = WriteFile("font.bmp", EncodeBmp(drawn.get()));
        SurfacePtr picture(IMG_Load(path.c_str()));
        ASSERT_NE(picture, nullptr) << c.name << ": " << SDL_GetError();
        ASSERT_EQ(picture->format->BitsPerPixel, c.bits_per_pixel) << c.name;
        BitmapFont font{};
        font.surface = picture.get();
        FontScanGlyphs(font);
        EXPECT_EQ(font.run_count, c.runs) << c.name;
        EXPECT_EQ(font.height, c.height) << c.name;
        EXPECT_EQ(FontTextWidth(font, every_code.c_str()), c.every_code) << c.name;
        DrawEverywhere(font, every_code);
    }
}

TEST(BadFontPicture, WithoutColumnsOrRowsReadsNoPixel) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::string printed;  // by the read of the bottom-left pixel
    };
    const Case cases[] = {
        {"no columns", 0, 5,
         std::string("TYPRA ERROR: x too big in GetPixel. Report this to ") + ZORVIK_CONTACT +
             "\n"},
        {"no rows", 5, 0, ""},
        {"neither", 0, 0,
         std::string("TYPRA ERROR: x too big in GetPixel. Report this to ") + ZORVIK_CONTACT +
             "\n"},
    };
    const std::string every_code = EveryCode();
    for (const Case& c : cases) {
        SurfacePtr picture(SDL_CreateRGBSurface(SDL_SWSURFACE, c.width, c.height, 32, 0x00FF0000,
                                                0x0000FF00, 0x000000FF, 0));
        ASSERT_NE(picture, nullptr) << c.name << ": " << SDL_GetError();
        BitmapFont font{};
        font.surface = picture.get();
        testing::internal::CaptureStdout();
        FontScanGlyphs(font);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.name;
        EXPECT_EQ(font.run_count, 0) << c.name;
        EXPECT_EQ(font.height, c.height) << c.name;
        DrawEverywhere(font, every_code);
    }
}

// ---- Pens at the ends of the 32-bit range ----

// Every code drawn where the pen starts next to, or advances past, either
// end of the signed 32-bit range: it lies far off every surface, so
// nothing may be painted, and no arithmetic on the pen may overflow.
TEST(FontDrawText, PensAtTheEndsOfTheIntRangeDrawNothing) {
    const std::vector<int> markers = MarkerColumnsFor(std::vector<int>(kGlyphCodes, 3), 1);
    SurfacePtr picture = MakeFontPicture(markers.back() + 1, 6, markers);
    BitmapFont font{};
    font.surface = picture.get();
    FontScanGlyphs(font);
    const std::string every_code = EveryCode();
    const Sint32 width = FontTextWidth(font, every_code.c_str());
    const Pen pens[] = {{INT_MAX, 0}, {INT_MAX - width / 2, 0},
                        {INT_MIN, 0}, {INT_MIN + 1, 0},
                        {0, INT_MAX}, {0, INT_MIN}};
    SurfacePtr destination = MakeSurface(64, 16, 32);
    const Uint32 backdrop = Map(destination.get(), kBackground);
    for (const Pen& pen : pens) {
        FontDrawText(destination.get(), font, pen.x, pen.y, every_code.c_str());
        for (int y = 0; y < destination->h; ++y) {
            for (int x = 0; x < destination->w; ++x) {
                ASSERT_EQ(ReadPixel(destination.get(), x, y), backdrop)
                    << "pen " << pen.x << "," << pen.y << " painted " << x << "," << y;
            }
        }
    }
}

// ---- Typing past the line input's width and buffer ----

constexpr int kTypedGlyphWidth = 3;  // every glyph and the space
constexpr Sint32 kLineX = 2;
constexpr Sint32 kLineY = 4;
constexpr Uint16 kReturn = 13;
constexpr Uint16 kBackspace = 8;
constexpr size_t kGuardBytes = 32;
constexpr char kGuard = '\x5A';

class LineInputOverrun : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        screen_ = SDL_SetVideoMode(160, 24, 32, SDL_SWSURFACE);
        ASSERT_NE(screen_, nullptr) << SDL_GetError();
        const std::vector<int> markers =
            MarkerColumnsFor(std::vector<int>(95, kTypedGlyphWidth), 1);
        picture_ = MakeFontPicture(markers.back() + 1, 6, markers);
        font_.surface = picture_.get();
        FontScanGlyphs(font_);
        SDL_Event drained;
        while (SDL_PollEvent(&drained)) {
        }
    }

    // Queues the key-downs and Return at once: SDL's queue holds 127
    // events, so at most 120 keys.
    static void Type(const std::vector<Uint16>& keys) {
        for (Uint16 key : keys) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.type = SDL_KEYDOWN;
            event.key.keysym.unicode = key;
            SDL_PushEvent(&event);
        }
        SDL_Event enter{};
        enter.type = SDL_KEYDOWN;
        enter.key.type = SDL_KEYDOWN;
        enter.key.keysym.unicode = kReturn;
        SDL_PushEvent(&enter);
    }

    // The line read into a heap buffer of exactly capacity bytes, where
    // AddressSanitizer sees any byte written past it; then again into a
    // buffer followed by guard bytes, which show it in any build.
    std::string ReadLine(const std::string& initial, const std::vector<Uint16>& keys,
                         Sint32 max_width, size_t capacity) {
        Type(keys);
        std::unique_ptr<char[]> exact(new char[capacity]);
        std::memcpy(exact.get(), initial.c_str(), initial.size() + 1);
        FontReadLine(screen_, font_, kLineX, kLineY, max_width, exact.get(), capacity);

        Type(keys);
        std::vector<char> guarded(capacity + kGuardBytes, kGuard);
        std::memcpy(guarded.data(), initial.c_str(), initial.size() + 1);
        FontReadLine(screen_, font_, kLineX, kLineY, max_width, guarded.data(), capacity);
        for (size_t at = capacity; at < guarded.size(); ++at) {
            EXPECT_EQ(guarded[at], kGuard) << "byte " << at - capacity << " past the buffer";
        }
        EXPECT_STREQ(guarded.data(), exact.get());
        return exact.get();
    }

    SDL_Surface* screen_ = nullptr;
    SurfacePtr picture_;
    BitmapFont font_{};
};

std::vector<Uint16> Repeated(Uint16 key, size_t count) { return std::vector<Uint16>(count, key); }

TEST_F(LineInputOverrun, NeverWritesPastTheBuffer) {
    struct Case {
        const char* name;
        std::string initial;
        std::vector<Uint16> keys;
        Sint32 max_width;
        size_t capacity;
        std::string expected;
    };
    const Case cases[] = {
        {"room for the NUL alone", "", Repeated('x', 50), 1000, 1, ""},
        {"100 keys into 8 bytes", "", Repeated('y', 100), 1000, 8, std::string(7, 'y')},
        {"100 keys past the width", "", Repeated('w', 100), 10 * kTypedGlyphWidth, 64,
         std::string(10, 'w')},
        {"width and buffer full at the same key", "", Repeated('b', 30), 5 * kTypedGlyphWidth, 6,
         std::string(5, 'b')},
        {"a full buffer at the start", "abcdefg", Repeated('c', 20), 1000, 8, "abcdefg"},
        {"erasing past the start, then typing past the end", "ab",
         [] {
             std::vector<Uint16> keys = Repeated(kBackspace, 10);
             const std::vector<Uint16> more = Repeated('z', 40);
             keys.insert(keys.end(), more.begin(), more.end());
             return keys;
         }(),
         1000, 4, "zzz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLine(c.initial, c.keys, c.max_width, c.capacity), c.expected) << c.name;
    }
}

}  // namespace
