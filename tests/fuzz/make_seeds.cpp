// Writes the fuzz targets' seed corpora:
//   make_seeds FONT_PICTURE CORPUS_DIR
// CORPUS_DIR/font/: font pictures in several file formats and depths
// (PNG paletted, grey, RGB, RGBA and 16 bits per channel; BMP 8 and 24
// bits), the real font picture, a truncated PNG and bytes that are no
// picture, each behind the font target's header (font_fuzzer.cpp).
// CORPUS_DIR/game/: event scripts (event_script.h) that win and lose by
// keys and by mouse, click everywhere, hold several keys at once, start
// new games and send every event type.
// CORPUS_DIR/saved_game/: the page's kept game (saved_game.h) as it is
// written in every kind of state, and damaged as storage may hold it.
// The pictures are drawn with the unit tests' picture helpers and written
// with libpng and SDL_SaveBMP; the scripts take every position from the
// board geometry. Existing files of the same names are replaced.
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "event_script.h"
#include "game.h"
#include "test_pictures.h"

namespace {

using Bytes = std::vector<Uint8>;

// ---- Font pictures ----

// The font target's header (font_fuzzer.cpp): destination size, pen
// position without scaling, and the length of the text that follows.
Bytes FontSeed(Uint8 width, Uint8 height, Sint16 x, Sint16 y, const std::string& text,
               const Bytes& picture) {
    Bytes seed{width,
               height,
               static_cast<Uint8>(x & 0xFF),
               static_cast<Uint8>((x >> 8) & 0xFF),
               static_cast<Uint8>(y & 0xFF),
               static_cast<Uint8>((y >> 8) & 0xFF),
               0,
               static_cast<Uint8>(text.size())};
    seed.insert(seed.end(), text.begin(), text.end());
    seed.insert(seed.end(), picture.begin(), picture.end());
    return seed;
}

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

SDL_Color ColourAt(const SDL_Surface* surface, int x, int y) {
    SDL_Color colour{};
    SDL_GetRGB(ReadPixel(surface, x, y), surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

bool SameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A PNG of the picture's colours in one of libpng's colour types:
// PNG_COLOR_TYPE_PALETTE (background, magenta, ink), _GRAY, _RGB, _RGB_ALPHA
// (background fully transparent), or _RGB with 16 bits per channel.
Bytes EncodePng(const SDL_Surface* picture, int colour_type, int bit_depth = 8) {
    const SDL_Color palette[] = {kBackground, {255, 0, 255, 0}, kInk};
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, picture->w, picture->h, bit_depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_color entries[3];
        for (int index = 0; index < 3; ++index) {
            entries[index] = {palette[index].r, palette[index].g, palette[index].b};
        }
        png_set_PLTE(png, info, entries, 3);
    }
    png_write_info(png, info);
    const int channels = colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : colour_type == PNG_COLOR_TYPE_RGB     ? 3
                                                                 : 1;
    const int bytes_per_channel = bit_depth / 8;
    Bytes row(static_cast<size_t>(picture->w * channels * bytes_per_channel));
    for (int y = 0; y < picture->h; ++y) {
        size_t at = 0;
        auto put = [&](Uint8 value) {
            for (int byte = 0; byte < bytes_per_channel; ++byte) {
                row[at++] = value;
            }
        };
        for (int x = 0; x < picture->w; ++x) {
            const SDL_Color colour = ColourAt(picture, x, y);
            if (colour_type == PNG_COLOR_TYPE_PALETTE) {
                Uint8 index = 0;
                for (Uint8 entry = 0; entry < 3; ++entry) {
                    if (SameColour(colour, palette[entry])) {
                        index = entry;
                    }
                }
                put(index);
            } else if (colour_type == PNG_COLOR_TYPE_GRAY) {
                put(static_cast<Uint8>((colour.r + colour.g + colour.b) / 3));
            } else {
                put(colour.r);
                put(colour.g);
                put(colour.b);
                if (channels == 4) {
                    put(SameColour(colour, kBackground) ? 0 : 255);
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeBmp(SDL_Surface* picture) {
    Bytes buffer(64 + static_cast<size_t>(picture->h) * picture->w * 4 + 1024);
    SDL_RWops* memory = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    SDL_SaveBMP_RW(picture, memory, 0);
    buffer.resize(static_cast<size_t>(SDL_RWtell(memory)));
    SDL_RWclose(memory);
    return buffer;
}

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- Event scripts ----

struct Script {
    Bytes bytes;

    Script(int depth_index, const PegRow& code) {
        bytes.push_back(static_cast<Uint8>(depth_index));
        for (PegColour peg : code) {
            bytes.push_back(static_cast<Uint8>(peg - 1));
        }
    }
    void Step(Uint8 op, Uint8 a, Uint8 b) { bytes.insert(bytes.end(), {op, a, b}); }
    void Tap(Uint8 key_index) { Step(kTapKey, key_index, 0); }
    void Hold(Uint8 key_index, bool held) { Step(kSetKey, key_index, held ? 1 : 0); }
    void Event(Uint8 type, Uint8 fill = 0) { Step(kEvent, type, fill); }
    // Exact for every pixel: the low bit of each coordinate rides in op.
    void Point(Sint32 x, Sint32 y) {
        Step(static_cast<Uint8>(kPointer | (x & 1) << 2 | (y & 1) << 3), static_cast<Uint8>(x / 2),
             static_cast<Uint8>(y / 2));
    }
    void Click(Sint32 x, Sint32 y) {
        Point(x, y);
        Event(SDL_MOUSEBUTTONDOWN);
    }
    void ClickCentre(const Area& area) {
        Click((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    }
    void ClickCentre(const SDL_Rect& rect) { ClickCentre(Covered(rect)); }
};

constexpr PegRow kCode{3, 5, 1, 8};
constexpr PegColour kColourNotInCode = 2;

void KeyRow(Script& script, const PegRow& guess) {
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        script.Tap(static_cast<Uint8>(kScriptColourKeyIndex + guess[slot] - 1));
        script.Tap(static_cast<Uint8>(kScriptSlotKeyIndex + slot));
    }
    script.Tap(kScriptSubmitKeyIndex);
}

void MouseRow(Script& script, const PegRow& guess, Sint32 row) {
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        script.ClickCentre(kPaletteCells[guess[slot] - 1]);
        script.ClickCentre(SlotRect(slot, RowTop(row)));
    }
    script.ClickCentre(kMakeGuessButton.click);
}

Script WinByKeys() {
    Script script(0, kCode);
    KeyRow(script, {1, 1, 2, 2});
    KeyRow(script, kCode);
    KeyRow(script, {4, 4, 4, 4});  // locked after the win
    script.Tap(kScriptNewGameKeyIndex);
    KeyRow(script, kCode);
    script.Tap(kScriptQuitKeyIndex);
    return script;
}

Script LoseByKeys() {
    Script script(1, kCode);
    const PegRow wrong{kColourNotInCode, kColourNotInCode, kColourNotInCode, kColourNotInCode};
    for (Sint32 row = kFirstRow; row >= 0; --row) {  // one more than the board holds
        KeyRow(script, wrong);
    }
    script.Tap(kScriptQuitKeyIndex);
    return script;
}

Script WinByMouse() {
    Script script(2, kCode);
    MouseRow(script, {kCode[3], kCode[2], kCode[1], kCode[0]}, kFirstRow);
    MouseRow(script, kCode, kFirstRow - 1);
    MouseRow(script, kCode, kFirstRow - 2);  // locked after the win
    script.ClickCentre(kNewGameButton.click);
    MouseRow(script, kCode, kFirstRow);
    return script;
}

// Every 20th pixel in both directions but for the New Game button, which
// would end the script after a few clicks (see kScriptMaxNewGames).
Script ClickEverywhere() {
    constexpr Sint32 kGrid = 20;
    Script script(3, kCode);
    for (Sint32 y = 0; y < kScreenHeight; y += kGrid) {
        for (Sint32 x = 0; x < kScreenWidth; x += kGrid) {
            if (Contains(kNewGameButton.click, x, y)) {
                continue;
            }
            script.Point(x, y);
            script.Event(SDL_MOUSEMOTION);
            script.Event(SDL_MOUSEBUTTONDOWN);
        }
    }
    return script;
}

Script HeldKeys() {
    Script script(0, kCode);
    script.Hold(kScriptColourKeyIndex + 4, true);
    for (Uint8 slot = 0; slot < kPegsPerRow; ++slot) {
        script.Hold(kScriptSlotKeyIndex + slot, true);
        script.Event(SDL_KEYDOWN);
    }
    script.Hold(kScriptSubmitKeyIndex, true);
    script.Event(SDL_KEYDOWN);  // colour, four slots and Return in one event
    for (Uint8 key = 15; key < kScriptKeys.size(); ++key) {
        script.Tap(key);  // keypad and space: ignored
    }
    script.Hold(kScriptNewGameKeyIndex, true);
    script.Event(SDL_KEYDOWN);
    script.Hold(kScriptNewGameKeyIndex, false);
    script.Hold(kScriptQuitKeyIndex, true);
    script.Event(SDL_KEYDOWN);  // Return still held: acted on before Escape
    return script;
}

// New games by key and by the button's corners, with a row played between.
Script NewGames() {
    Script script(1, kCode);
    script.Tap(kScriptNewGameKeyIndex);
    KeyRow(script, {1, 2, 3, 4});
    script.Click(kNewGameButton.click.left, kNewGameButton.click.top);
    MouseRow(script, {5, 6, 7, 8}, kFirstRow);
    script.Click(kNewGameButton.click.right, kNewGameButton.click.bottom);
    return script;
}

Script EveryEventType() {
    Script script(2, kCode);
    script.ClickCentre(kMakeGuessButton.hover);
    for (Uint8 type = 0; type < kScriptEventTypes; ++type) {
        for (Uint8 fill : {0x00, 0x03, 0x05, 0xFF}) {
            script.Event(type, fill);
        }
    }
    return script;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT_PICTURE CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const Bytes real_font = ReadFile(argv[1]);
    if (real_font.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string font_dir = std::string(argv[2]) + "/font/";
    const std::string game_dir = std::string(argv[2]) + "/game/";

    // Glyphs for '!' to '0' of varied widths, with runs of 1 to 3 pixels.
    const std::vector<int> bodies{3, 1, 4, 2, 5, 3, 6, 2, 3, 4, 1, 7, 2, 3, 5, 2};
    SurfacePtr small = MakeFontPicture(90, 7, MarkerColumnsFor(bodies, 2), 32);
    SurfacePtr paletted = MakeFontPicture(90, 7, MarkerColumnsFor(bodies, 1), 8);
    SurfacePtr odd_runs = MakeFontPicture(120, 5, MarkerColumnsFor(bodies, 3), 24);
    std::vector<int> many_runs;
    for (int x = 0; x < 600; x += 2) {
        many_runs.push_back(x);  // 300 runs: more than the table holds
    }
    SurfacePtr crowded = MakeFontPicture(600, 3, many_runs, 8);
    SurfacePtr no_runs = MakeFontPicture(20, 4, {}, 32);
    SurfacePtr one_pixel = MakeFontPicture(1, 1, {0}, 32);

    const std::string all_bytes_sample = "!\"#$%&'()*+,-./0 \x01\x1f\x7f\x80\xff";
    const struct {
        const char* name;
        Bytes seed;
    } font_seeds[] = {
        {"real_font_png", FontSeed(120, 40, 10, 5, "New Game", real_font)},
        {"truncated_png",
         FontSeed(64, 32, 0, 0, "Make",
                  Bytes(real_font.begin(), real_font.begin() + real_font.size() / 2))},
        {"rgba_png", FontSeed(64, 16, 3, 1, all_bytes_sample,
                              EncodePng(small.get(), PNG_COLOR_TYPE_RGB_ALPHA))},
        {"rgb_png",
         FontSeed(64, 16, -4, 2, all_bytes_sample, EncodePng(small.get(), PNG_COLOR_TYPE_RGB))},
        {"rgb16_png",
         FontSeed(40, 8, 30, -2, "!!", EncodePng(odd_runs.get(), PNG_COLOR_TYPE_RGB, 16))},
        {"grey_png",
         FontSeed(32, 8, 1, 1, all_bytes_sample, EncodePng(small.get(), PNG_COLOR_TYPE_GRAY))},
        {"paletted_png", FontSeed(50, 10, 2, 0, all_bytes_sample,
                                  EncodePng(paletted.get(), PNG_COLOR_TYPE_PALETTE))},
        {"many_runs_png", FontSeed(255, 4, -100, 0, all_bytes_sample,
                                   EncodePng(crowded.get(), PNG_COLOR_TYPE_PALETTE))},
        {"no_runs_png", FontSeed(16, 16, 0, 0, "!", EncodePng(no_runs.get(), PNG_COLOR_TYPE_RGB))},
        {"one_pixel_png",
         FontSeed(4, 4, 0, 0, "!", EncodePng(one_pixel.get(), PNG_COLOR_TYPE_RGB))},
        {"paletted_bmp", FontSeed(50, 10, 5, 3, all_bytes_sample, EncodeBmp(paletted.get()))},
        {"rgb_bmp", FontSeed(60, 6, 0, 0, all_bytes_sample, EncodeBmp(odd_runs.get()))},
        {"not_a_picture",
         FontSeed(8, 8, 0, 0, "", Bytes{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'})},
    };
    const struct {
        const char* name;
        Script script;
    } game_seeds[] = {
        {"win_by_keys", WinByKeys()},
        {"lose_by_keys", LoseByKeys()},
        {"win_by_mouse", WinByMouse()},
        {"click_everywhere", ClickEverywhere()},
        {"held_keys", HeldKeys()},
        {"new_games", NewGames()},
        {"every_event_type", EveryEventType()},
    };
    const struct {
        const char* name;
        const char* text;
    } saved_game_seeds[] = {
        {"new_game", "zorvik1:3517:1:0000::playing"},
        {"first_row_composed", "zorvik1:3517:2:0602::playing"},
        {"two_rows", "zorvik1:3517:6:3516:3157,2288:playing"},
        {"nine_rows", "zorvik1:3517:1:1000:1111,2222,3333,4444,5555,6666,7777,8888,7153:playing"},
        {"won_first_row", "zorvik1:3517:4:0000:3517:won"},
        {"won_tenth_row",
         "zorvik1:3517:7:0000:1111,2222,3333,4444,5555,6666,7777,8888,7153,3517:won"},
        {"lost", "zorvik1:3517:3:0000:1111,2222,3333,4444,5555,6666,7777,8888,7153,3571:lost"},
        {"win_before_the_last_row", "zorvik1:3517:3:0000:3517,2288:won"},
        {"cut_short", "zorvik1:3517:6:3516:3157,22"},
        {"another_sites_data", "{\"guesses\":[\"crane\"],\"solution\":\"cigar\"}"},
    };
    const std::string saved_game_dir = std::string(argv[2]) + "/saved_game/";
    std::error_code ignored;
    std::filesystem::create_directories(font_dir, ignored);
    std::filesystem::create_directories(game_dir, ignored);
    std::filesystem::create_directories(saved_game_dir, ignored);
    bool written = true;
    for (const auto& seed : font_seeds) {
        written = !seed.seed.empty() && WriteFile(font_dir + seed.name, seed.seed) && written;
    }
    for (const auto& seed : game_seeds) {
        written = WriteFile(game_dir + seed.name, seed.script.bytes) && written;
    }
    for (const auto& seed : saved_game_seeds) {
        const std::string text = seed.text;
        written = WriteFile(saved_game_dir + seed.name, Bytes(text.begin(), text.end())) && written;
    }
    if (!written) {
        std::fprintf(stderr, "could not write every seed under %s\n", argv[2]);
        return 1;
    }
    return 0;
}
