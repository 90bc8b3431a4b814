/*
 * These tests pin down how FontScanGlyphs turns the marker pixels of a font picture into a table
 * of column edges, and what GetPixel returns inside and outside a surface. Pictures are built in
 * memory with known marker columns, scanned, and the table is compared number by number. The
 * default font is state shared by the whole process, and installing it without a picture ends the
 * process, so those tests run in a child.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "font.h"
#include "test_pictures.h"

namespace {

// Each run takes two entries, so only the first 2 * run_count belong to the latest scan.
std::vector<Sint32> RecordedEdges(const BitmapFont& font) {
    return {font.marker_edges, font.marker_edges + 2 * font.run_count};
}

struct ScanCase {
    const char* name;
    int width;
    std::vector<int> marker_columns;
    std::vector<Sint32> edges;
};

// A run is stored as its first column and the column after its last: columns 4 and 5 give 4, 6. A
// run that touches the right edge ends on the last column instead, so column 9 of a 10-pixel
// picture gives 9, 9.
const ScanCase kScanCases[] = {
    {"runs inside the picture", 12, {0, 4, 5, 9}, {0, 1, 4, 6, 9, 10}},
    {"last run touches the right edge", 10, {0, 4, 5, 9}, {0, 1, 4, 6, 9, 9}},
    {"long run to the right edge", 10, {7, 8, 9}, {7, 9}},
    {"lone pixel in the last column", 10, {2, 9}, {2, 3, 9, 9}},
    {"no marker pixel", 10, {}, {}},
};

TEST(FontScanGlyphs, RecordsMarkerRunsAtEveryDepth) {
    for (int depth : {8, 16, 24, 32}) {
        for (const ScanCase& scan : kScanCases) {
            SurfacePtr picture = MakeFontPicture(scan.width, 6, scan.marker_columns, depth);
            BitmapFont font{};
            font.surface = picture.get();
            FontScanGlyphs(font);
            EXPECT_EQ(RecordedEdges(font), scan.edges) << scan.name << ", " << depth << " bits";
            EXPECT_EQ(font.height, 6) << scan.name;
            // The font starts zeroed, so a stray write just after the last run would show here.
            EXPECT_EQ(font.marker_edges[2 * font.run_count], 0) << "nothing written behind";
        }
    }
}

TEST(FontScanGlyphs, KeysTheBottomLeftPixelWhateverItsColour) {
    SurfacePtr picture = MakeFontPicture(10, 5, {});
    const Uint32 odd_colour = SDL_MapRGB(picture->format, 1, 2, 3);
    // Row 4 is the bottom row of this 5-row picture. The colour differs from the usual background,
    // so the key must have been read from the pixel itself.
    PutPixel(picture.get(), 0, 4, odd_colour);
    BitmapFont font{};
    font.surface = picture.get();
    FontScanGlyphs(font);
    EXPECT_TRUE(picture->flags & SDL_SRCCOLORKEY);
    EXPECT_FALSE(picture->flags & SDL_RLEACCEL);
    EXPECT_EQ(picture->format->colorkey, odd_colour);
    EXPECT_EQ(font.height, 5);
    EXPECT_EQ(font.run_count, 0);
}

TEST(FontScanGlyphs, NarrowerRescanKeepsTheEntriesBehindItsRuns) {
    SurfacePtr wide = MakeFontPicture(12, 4, {0, 4, 5, 9});
    SurfacePtr narrow = MakeFontPicture(4, 4, {1});
    BitmapFont font{};
    font.surface = wide.get();
    FontScanGlyphs(font);
    font.surface = narrow.get();
    FontScanGlyphs(font);
    const std::vector<Sint32> table(font.marker_edges, font.marker_edges + 6);
    // The rescan replaces the first pair, 0, 1, with 1, 2 and leaves the wide picture's other
    // pairs in place. Code that reads the table must therefore stop at run_count.
    EXPECT_EQ(table, (std::vector<Sint32>{1, 2, 4, 6, 9, 10}));
    EXPECT_EQ(font.run_count, 1);
}

TEST(FontScanGlyphs, RecordsAtMost256RunsAndWritesNothingPastTheTable) {
    std::vector<int> columns;
    for (int x = 0; x < 600; x += 2) {
        columns.push_back(x);  // 300 one-pixel runs
    }
    SurfacePtr picture = MakeFontPicture(600, 3, columns);
    BitmapFont font{};
    font.surface = picture.get();
    // A height that cannot come from a picture shows that the scan still sets it when the table is
    // full.
    font.height = -7;
    FontScanGlyphs(font);
    EXPECT_EQ(font.run_count, kMaxMarkerRuns);
    // Runs start at even columns, so the 256th, with index 255, covers column 510 and ends at 511.
    // The other 44 runs are dropped.
    EXPECT_EQ(font.marker_edges[kMarkerEdgeCount - 2], 510);
    EXPECT_EQ(font.marker_edges[kMarkerEdgeCount - 1], 511);
    EXPECT_EQ(font.height, 3);
}

TEST(GetPixel, ReadsEveryDepthInTheSurfacesOwnFormat) {
    for (int depth : {8, 16, 24, 32}) {
        SurfacePtr surface = MakeSurface(3, 2, depth);
        const Uint32 ink = Map(surface.get(), kInk);
        // This is the last pixel of the last row, so finding it depends on both the row pitch and
        // the pixel size.
        PutPixel(surface.get(), 2, 1, ink);
        EXPECT_EQ(GetPixel(surface.get(), 2, 1), ink) << depth << " bits";
        EXPECT_EQ(GetPixel(surface.get(), 1, 1), Map(surface.get(), kBackground))
            << depth << " bits";
    }
}

TEST(GetPixel, OutsideTheSurfaceWarnsAboutXAndReadsNothing) {
    struct Case {
        int x;
        int y;
        const char* message;
    };
    // A bad x prints its message followed by this text, while a bad y returns 0 silently. The
    // surface is 3 by 2, so x = 3 and y = 2 are the first values outside.
    const std::string contact = std::string(" Report this to ") + ZORVIK_CONTACT + "\n";
    const Case cases[] = {
        {-1, 0, "TYPRA ERROR: x too small in GetPixel."},
        {3, 0, "TYPRA ERROR: x too big in GetPixel."},
        {0, -1, nullptr},
        {0, 2, nullptr},
    };
    SurfacePtr surface = MakeSurface(3, 2, 32);
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(GetPixel(surface.get(), c.x, c.y), 0u) << c.x << "," << c.y;
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, c.message ? c.message + contact : "") << c.x << "," << c.y;
    }
}

TEST(FontUseDefault, WithoutAPictureEndsTheProcessWithStatus1) {
    const ChildResult result = RunInChild([] { FontUseDefault(nullptr); });
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.output, "The font has not been loaded!\n");
}

TEST(FontUseDefault, DefaultFontMeasuresNothingUntilInstalledThenUsesThePicture) {
    const ChildResult result = RunInChild([] {
        std::printf("%d %d|", FontTextWidth("Guess"), FontTextWidth("! !"));
        SurfacePtr picture = MakeFontPicture(12, 4, {0, 4, 5, 9});
        FontUseDefault(picture.get());
        std::printf("%d %d", FontTextWidth("!"), FontTextWidth("! \""));
        // Output to a pipe or file stays in the stdio buffer, so it is flushed before the child
        // ends.
        std::fflush(stdout);
    });
    EXPECT_EQ(result.exit_status, 0);
    // Without a font both widths are 0. Afterwards "!" spans columns 1 to 3, and the
    // three-character text adds 3 for the mark, 3 for the space and 3 for the quotation mark.
    EXPECT_EQ(result.output, "0 0|3 9");
}

}  // namespace
