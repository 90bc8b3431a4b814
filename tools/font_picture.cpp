// zorvik_font_picture <font.ttf> <output.png>
//
// Renders the game's font picture from a TrueType font: anti-aliased blue
// glyphs for the codes 33 ('!') to 126 ('~') on a transparent background,
// separated by magenta marker runs in the top pixel row, as the font
// module scans it (see font/font.h).
//
// Layout, left to right: marker run 0, the body of '!', run 1, the body of
// '"', ..., the body of '~', run 94. A body is as wide as its character's
// pen advance in whole pixels, widened where the ink would overhang it, so
// that every inked pixel lies in the body and the runs stay clear; the
// drawing code takes half of each neighbouring run into a glyph cell. The
// space has no glyph: it advances by the body width of '!', which is
// therefore made as wide as the font's own space with '!' centred in it.
//
// Exit status 0 on success; 1 with a message on standard error when the
// arguments are wrong, the font cannot be read, a glyph does not fit the
// picture's rows, or the PNG cannot be written.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned kFirstCode = 33;  // '!'
constexpr unsigned kLastCode = 126;  // '~'
constexpr unsigned kSpace = 32;
constexpr int kGlyphCount = kLastCode - kFirstCode + 1;

// Nominal size of an em in pixels; the picture is the "14P" font.
constexpr FT_UInt kPixelSize = 14;
// Light hinting snaps the baseline, the x and cap heights and horizontal
// strokes to whole pixel rows, so small text stays crisp, and leaves the
// widths and spacing as designed (full hinting widens and crowds them).
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;

// Picture height in pixels: the marker row plus 18 glyph rows. A button's
// lower label line starts 20 rows into the 38-row button, which leaves it
// 18 rows.
constexpr int kPictureHeight = 19;
// Glyph row (0 = the row below the marker row) just below the baseline.
// 14 rows above it hold the tallest ink ('(' reaches 12 pixels up) with two
// rows to spare, which centres the labels in their buttons; the 4 rows
// below hold the deepest descender ('|' and '_').
constexpr int kBaselineRow = 14;
constexpr int kGlyphRows = kPictureHeight - 1;

// Width of each marker run in pixels. Even, so that a glyph cell starts on
// the run's middle and the pen lands exactly on the body's first column.
constexpr int kMarkerRunWidth = 2;
constexpr int kMarkerRunCount = kGlyphCount + 1;

// Ink colour: a deep blue, drawn with alpha = the glyph's coverage.
constexpr std::uint8_t kInkRed = 20;
constexpr std::uint8_t kInkGreen = 50;
constexpr std::uint8_t kInkBlue = 170;

// One rendered glyph: an 8-bit coverage bitmap and where it sits relative
// to the pen position on the baseline (x right, y up), in pixels.
struct GlyphBitmap {
    std::vector<std::uint8_t> coverage;  // rows * width values, row by row
    int width;
    int rows;
    int left;     // column of the bitmap's first column, from the pen
    int top;      // pixels from the baseline up to the bitmap's top edge
    int advance;  // hinted pen advance in whole pixels
};

// A glyph's place in the picture.
struct GlyphCell {
    int body_width;  // columns between the two marker runs: the advance
    int ink_offset;  // body column that receives the bitmap's column 0
};

// Columns [first, last] of a bitmap that hold any coverage; first > last
// for a blank bitmap.
struct InkColumns {
    int first;
    int last;
};

InkColumns FindInkColumns(const GlyphBitmap& glyph) {
    InkColumns ink{glyph.width, -1};
    for (int row = 0; row < glyph.rows; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            if (glyph.coverage[row * glyph.width + column] != 0) {
                ink.first = std::min(ink.first, column);
                ink.last = std::max(ink.last, column);
            }
        }
    }
    return ink;
}

bool RenderGlyph(FT_Face face, unsigned code, GlyphBitmap& glyph) {
    if (FT_Load_Char(face, code, kLoadFlags) != 0) {
        std::fprintf(stderr, "zorvik_font_picture: cannot render character %u\n", code);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);  // 26.6 fixed point
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    for (int row = 0; row < glyph.rows; ++row) {
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        std::copy(source, source + glyph.width, glyph.coverage.begin() + row * glyph.width);
    }
    return true;
}

// The ink must fit between the first and the last glyph row.
bool FitsVertically(const GlyphBitmap& glyph, unsigned code) {
    const int first_row = kBaselineRow - glyph.top;
    if (glyph.rows == 0 || (first_row >= 0 && first_row + glyph.rows <= kGlyphRows)) {
        return true;
    }
    std::fprintf(stderr, "zorvik_font_picture: character %u does not fit in %d rows\n", code,
                 kGlyphRows);
    return false;
}

// Body as wide as the advance, widened on the side where ink overhangs.
GlyphCell PlaceGlyph(const GlyphBitmap& glyph) {
    const InkColumns ink = FindInkColumns(glyph);
    if (ink.first > ink.last) {
        return {glyph.advance, 0};
    }
    const int ink_left = glyph.left + ink.first;  // from the pen
    const int ink_right = glyph.left + ink.last + 1;
    const int shift = std::max(0, -ink_left);
    return {std::max(glyph.advance, ink_right) + shift, glyph.left + shift};
}

// The space advances by the body of '!': give it the font's space width
// (or the ink's width if wider) and centre the ink in it.
GlyphCell PlaceExclamationMark(const GlyphBitmap& glyph, int space_advance) {
    const InkColumns ink = FindInkColumns(glyph);
    const int ink_width = ink.last - ink.first + 1;
    const int body_width = std::max(space_advance, ink_width);
    return {body_width, (body_width - ink_width) / 2 - ink.first};
}

std::uint32_t PremultipliedInk(std::uint8_t alpha) {
    const auto scale = [alpha](std::uint8_t channel) -> std::uint32_t {
        return (channel * alpha + 127) / 255;
    };
    return (std::uint32_t{alpha} << 24) | (scale(kInkRed) << 16) | (scale(kInkGreen) << 8) |
           scale(kInkBlue);
}

constexpr std::uint32_t kMagenta = 0xFFFF00FFu;  // opaque, ARGB

// Writable view of an ARGB32 cairo surface's pixels.
struct PixelGrid {
    unsigned char* data;
    int stride;  // bytes per row
};

void SetPixel(const PixelGrid& grid, int x, int y, std::uint32_t argb) {
    reinterpret_cast<std::uint32_t*>(grid.data + y * grid.stride)[x] = argb;
}

void DrawMarkerRun(const PixelGrid& grid, int first_column) {
    for (int x = first_column; x < first_column + kMarkerRunWidth; ++x) {
        SetPixel(grid, x, 0, kMagenta);
    }
}

// Copies a glyph's coverage as blue ink into the body starting at column
// body_start; rows are counted from picture row 1.
void DrawGlyph(const PixelGrid& grid, const GlyphBitmap& glyph, const GlyphCell& cell,
               int body_start) {
    const int first_row = 1 + kBaselineRow - glyph.top;
    for (int row = 0; row < glyph.rows; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            const std::uint8_t alpha = glyph.coverage[row * glyph.width + column];
            if (alpha != 0) {
                SetPixel(grid, body_start + cell.ink_offset + column, first_row + row,
                         PremultipliedInk(alpha));
            }
        }
    }
}

bool WritePicture(const std::vector<GlyphBitmap>& glyphs, const std::vector<GlyphCell>& cells,
                  const char* output_path) {
    int width = kMarkerRunCount * kMarkerRunWidth;
    for (const GlyphCell& cell : cells) {
        width += cell.body_width;
    }
    // A fresh image surface is all zero: transparent background everywhere.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, kPictureHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zorvik_font_picture: cannot make a %d x %d picture\n", width,
                     kPictureHeight);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    const PixelGrid grid{cairo_image_surface_get_data(surface),
                         cairo_image_surface_get_stride(surface)};
    int x = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        DrawMarkerRun(grid, x);
        x += kMarkerRunWidth;
        DrawGlyph(grid, glyphs[i], cells[i], x);
        x += cells[i].body_width;
    }
    DrawMarkerRun(grid, x);
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, output_path);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zorvik_font_picture: cannot write %s: %s\n", output_path,
                     cairo_status_to_string(status));
        return false;
    }
    std::printf("%s: %d x %d pixels, %d glyphs\n", output_path, width, kPictureHeight, kGlyphCount);
    return true;
}

// Renders every glyph and lays them out; false after printing why not.
bool LayOutGlyphs(FT_Face face, std::vector<GlyphBitmap>& glyphs, std::vector<GlyphCell>& cells) {
    GlyphBitmap space{};
    if (!RenderGlyph(face, kSpace, space)) {
        return false;
    }
    glyphs.resize(kGlyphCount);
    cells.resize(kGlyphCount);
    for (unsigned code = kFirstCode; code <= kLastCode; ++code) {
        GlyphBitmap& glyph = glyphs[code - kFirstCode];
        if (!RenderGlyph(face, code, glyph) || !FitsVertically(glyph, code)) {
            return false;
        }
        cells[code - kFirstCode] =
            code == kFirstCode ? PlaceExclamationMark(glyph, space.advance) : PlaceGlyph(glyph);
    }
    return true;
}

bool RenderFontPicture(FT_Library library, const char* font_path, const char* output_path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, font_path, 0, &face) != 0) {
        std::fprintf(stderr, "zorvik_font_picture: cannot read font %s\n", font_path);
        return false;
    }
    std::vector<GlyphBitmap> glyphs;
    std::vector<GlyphCell> cells;
    bool done = false;
    if (FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
        std::fprintf(stderr, "zorvik_font_picture: %s has no %u-pixel size\n", font_path,
                     kPixelSize);
    } else if (LayOutGlyphs(face, glyphs, cells)) {
        done = WritePicture(glyphs, cells, output_path);
    }
    FT_Done_Face(face);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorvik_font_picture <font.ttf> <output.png>\n");
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "zorvik_font_picture: cannot start FreeType\n");
        return 1;
    }
    const bool done = RenderFontPicture(library, argv[1], argv[2]);
    FT_Done_FreeType(library);
    return done ? 0 : 1;
}
