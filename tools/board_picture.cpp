// Draws the board picture that the game blits under everything it paints:
// zorvik_board_picture <output.png>
//
// Every position comes from game/geometry.h; the constants here are only the
// picture's own decoration (margins, tones, type sizes). The picture keeps
// what the game paints readable: slot, marker and reveal areas hold only mid
// tones, never black, white or a peg colour, and the places where the game
// writes its deep blue text lie on a light parchment.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "controls.h"
#include "game.h"
#include "geometry.h"

namespace {

// A colour with channels from 0 to 1, as cairo takes them.
struct Tone {
    double red;
    double green;
    double blue;
};

constexpr Tone FromBytes(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0};
}

// A rectangle in cairo's user space (pixels).
struct Box {
    double x;
    double y;
    double width;
    double height;
};

constexpr Box BoxOf(const SDL_Rect& rect) {
    return {static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.w),
            static_cast<double>(rect.h)};
}

// An inclusive area covers one pixel more than its right minus its left.
constexpr Box BoxOf(const Area& area) {
    return {static_cast<double>(area.left), static_cast<double>(area.top),
            static_cast<double>(area.right - area.left + 1),
            static_cast<double>(area.bottom - area.top + 1)};
}

constexpr Box Grown(const Box& box, double margin) {
    return {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
}

constexpr double CentreX(const Box& box) { return box.x + box.width / 2; }
constexpr double CentreY(const Box& box) { return box.y + box.height / 2; }

// The wood of the board: a mid-tone walnut, light enough for black pegs
// and dark enough for white ones.
constexpr Tone kWoodLight = FromBytes(170, 116, 72);
constexpr Tone kWoodDark = FromBytes(138, 90, 54);
constexpr Tone kWoodEdge = FromBytes(84, 54, 32);
constexpr Tone kWoodHighlight = FromBytes(206, 160, 112);
constexpr Tone kEngraving = FromBytes(70, 44, 26);

// Recessed slot wells: dark browns, never as dark as a black peg.
constexpr Tone kWellTop = FromBytes(66, 42, 26);
constexpr Tone kWellBottom = FromBytes(104, 70, 44);
constexpr Tone kWellHole = FromBytes(54, 35, 22);

// Parchment behind deep blue text, and the tan of the marker holes on it.
// A hole stays light enough for the blue "X" that may cover it (3:1) while
// black and white markers both stand out from it.
constexpr Tone kParchment = FromBytes(238, 226, 196);
constexpr Tone kParchmentShade = FromBytes(222, 206, 170);
constexpr Tone kParchmentEdge = FromBytes(150, 116, 78);
constexpr Tone kHoleRim = FromBytes(184, 154, 118);
constexpr Tone kHoleFloor = FromBytes(170, 138, 100);
// The legend over the marker columns: a black and a white marker.
constexpr Tone kLegendBlack = FromBytes(28, 24, 22);
constexpr Tone kLegendWhite = FromBytes(246, 244, 238);

// The shutter over the hidden code.
constexpr Tone kShutterTop = FromBytes(112, 80, 54);
constexpr Tone kShutterBottom = FromBytes(82, 56, 36);
constexpr Tone kShutterSlat = FromBytes(70, 47, 30);
constexpr Tone kShutterMark = FromBytes(232, 214, 176);

// The game's own colours that the picture repeats: the button grey, the
// ink of its text, and the eight peg colours in colour order.
constexpr Tone kButtonGrey = FromBytes(200, 200, 200);
constexpr Tone kButtonLight = FromBytes(240, 240, 240);
constexpr Tone kButtonShadow = FromBytes(112, 112, 112);
constexpr Tone kInk = FromBytes(20, 50, 170);
constexpr std::array<Tone, kColourCount> PegTones() {
    std::array<Tone, kColourCount> tones{};
    for (int index = 0; index < kColourCount; ++index) {
        tones[index] = FromBytes(kPegRgb[index].red, kPegRgb[index].green, kPegRgb[index].blue);
    }
    return tones;
}
constexpr std::array<Tone, kColourCount> kPegColours = PegTones();
// The labels of the colour and slot keys: SDL's symbols for letters and
// digits are their ASCII codes.
template <size_t N>
constexpr std::array<std::array<char, 2>, N> KeyLabels(const std::array<SDLKey, N>& keys) {
    std::array<std::array<char, 2>, N> labels{};
    for (size_t index = 0; index < N; ++index) {
        labels[index] = {static_cast<char>(keys[index]), '\0'};
    }
    return labels;
}
constexpr auto kColourKeyLabels = KeyLabels(kColourKeys);
constexpr auto kSlotKeyLabels = KeyLabels(kSlotKeys);
// Key letters: dark on the light colours, cream on the dark ones.
constexpr Tone kKeyOnLight = FromBytes(40, 30, 20);
constexpr Tone kKeyOnDark = FromBytes(244, 236, 218);
constexpr std::array<bool, kColourCount> kColourIsLight{false, true,  false, true,
                                                        true,  false, true,  false};

// The colour the game starts with (black), shown in the selection
// indicator until the first key or click repaints it.
constexpr int kStartColourIndex = 0;

constexpr const char* kFontFamily = "DejaVu Serif";
constexpr const char* kTitle = "Zorvik Mind";
constexpr double kTitleSize = 26;
constexpr double kTitleBaseline = 31;
// The game's labels are 14-pixel type with the baseline 14 rows below the
// pen; the picture's own button labels match them.
constexpr double kLabelSize = 14;
constexpr double kLabelBaselineDrop = 14;
constexpr double kKeySize = 12;
constexpr double kShutterMarkSize = 17;

// Decoration, in pixels.
constexpr double kFrameWidth = 5;
constexpr double kGrainPeriod = 7.5;     // mean distance between grain lines
constexpr double kHoleRadius = 4.5;      // peg hole in the middle of a well
constexpr double kMarkerHoleMargin = 1;  // visual hole beyond the 4 by 4 area
constexpr double kStripMargin = 8;       // parchment beyond the marker area
constexpr double kRevealTrough = 4;      // dark trough around the shutter
constexpr double kHeaderGap = 4;         // headings keep this far below the trough
constexpr double kLegendDotRadius = 4;
constexpr double kPlaqueMargin = 4;    // parchment around the message area
constexpr double kMessageWidth = 111;  // anchor to x 470: "You WIN!!!" with room to spare
constexpr double kMessageHeight = 19;  // the text's 18 glyph rows and one to spare
constexpr double kKeyCapSize = 16;
constexpr double kKeyCapPadding = 4;
constexpr double kKeyCapGap = 6;  // between a button's outline and its key cap
constexpr double kBevel = 2;
constexpr double kSwatchRadius = 4;
constexpr double kIndicatorFrame = 4;

// ---------------------------------------------------------------------
// Small drawing helpers.

void SetColour(cairo_t* cr, const Tone& colour) {
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

void AddRoundedBox(cairo_t* cr, const Box& box, double radius) {
    const double right = box.x + box.width;
    const double bottom = box.y + box.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - radius, box.y + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, box.x + radius, bottom - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, box.x + radius, box.y + radius, radius, std::numbers::pi,
              3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

void FillBox(cairo_t* cr, const Box& box, const Tone& colour) {
    SetColour(cr, colour);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
}

// Fills the current path with a top-to-bottom blend of two colours.
void FillVertical(cairo_t* cr, const Box& box, const Tone& top, const Tone& bottom) {
    cairo_pattern_t* blend = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
    cairo_pattern_add_color_stop_rgb(blend, 0, top.red, top.green, top.blue);
    cairo_pattern_add_color_stop_rgb(blend, 1, bottom.red, bottom.green, bottom.blue);
    cairo_set_source(cr, blend);
    cairo_fill(cr);
    cairo_pattern_destroy(blend);
}

// A raised (or, with light and dark swapped, sunken) edge just outside a
// box: light on the top and left, dark on the bottom and right.
void StrokeBevel(cairo_t* cr, const Box& box, double width, const Tone& light, const Tone& dark) {
    const Box outer = Grown(box, width);
    const double right = box.x + box.width;
    const double bottom = box.y + box.height;
    SetColour(cr, light);
    cairo_move_to(cr, outer.x, outer.y);
    cairo_line_to(cr, outer.x + outer.width, outer.y);
    cairo_line_to(cr, right, box.y);
    cairo_line_to(cr, box.x, box.y);
    cairo_line_to(cr, box.x, bottom);
    cairo_line_to(cr, outer.x, outer.y + outer.height);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColour(cr, dark);
    cairo_move_to(cr, outer.x + outer.width, outer.y + outer.height);
    cairo_line_to(cr, outer.x, outer.y + outer.height);
    cairo_line_to(cr, box.x, bottom);
    cairo_line_to(cr, right, bottom);
    cairo_line_to(cr, right, box.y);
    cairo_line_to(cr, outer.x + outer.width, outer.y);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void UseFont(cairo_t* cr, double size, cairo_font_weight_t weight) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
}

// Draws text with its ink centred on a point.
void ShowCentred(cairo_t* cr, const char* text, double centre_x, double centre_y) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, std::round(centre_x - extents.width / 2 - extents.x_bearing),
                  std::round(centre_y - extents.height / 2 - extents.y_bearing));
    cairo_show_text(cr, text);
}

// Draws text with its advance centred on x and its baseline at y.
void ShowCentredOnBaseline(cairo_t* cr, const char* text, double centre_x, double baseline) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, std::round(centre_x - extents.x_advance / 2), baseline);
    cairo_show_text(cr, text);
}

// Text cut into the wood: a light edge below, dark ink on top.
void ShowEngraved(cairo_t* cr, const char* text, double centre_x, double baseline) {
    cairo_save(cr);
    cairo_translate(cr, 0, 1);
    SetColour(cr, kWoodHighlight);
    ShowCentredOnBaseline(cr, text, centre_x, baseline);
    cairo_restore(cr);
    SetColour(cr, kEngraving);
    ShowCentredOnBaseline(cr, text, centre_x, baseline);
}

// A small ivory key cap with a key's name on it, centred on a point.
void PaintKeyCap(cairo_t* cr, const char* key, double centre_x, double centre_y) {
    UseFont(cr, kKeySize, CAIRO_FONT_WEIGHT_BOLD);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, key, &extents);
    const double width = std::max(kKeyCapSize, std::ceil(extents.width) + 2 * kKeyCapPadding);
    const Box cap{std::round(centre_x - width / 2), std::round(centre_y - kKeyCapSize / 2), width,
                  kKeyCapSize};
    AddRoundedBox(cr, cap, 3);
    FillVertical(cr, cap, kParchment, kParchmentShade);
    StrokeBevel(cr, cap, 1, kWoodHighlight, kWoodEdge);
    SetColour(cr, kEngraving);
    ShowCentred(cr, key, CentreX(cap), CentreY(cap));
}

// ---------------------------------------------------------------------
// Wood.

// A repeatable pseudo-random value in [0, 1) for an integer pair, so the
// picture comes out the same on every run.
double Hash(int a, int b) {
    std::uint32_t h =
        static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFu) / 65536.0;
}

// Smoothly interpolated value noise along one axis, in [0, 1).
double Noise(double position, int seed) {
    const double cell = std::floor(position);
    const double t = position - cell;
    const double smooth = t * t * (3 - 2 * t);
    const int index = static_cast<int>(cell);
    return Hash(index, seed) * (1 - smooth) + Hash(index + 1, seed) * smooth;
}

// Brightness of the grain at a pixel, 0 (dark line) to 1 (light wood):
// long, gently wavering horizontal lines of varying strength.
double Grain(int x, int y) {
    const double wave = 6 * Noise(x / 90.0, 1) + 2 * Noise(x / 23.0, 2);
    const double line = (y + wave) / kGrainPeriod;
    const double ring = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * (line + 0.4 * Noise(line, 3)));
    const double strength = 0.55 + 0.45 * Noise(line * 0.5, 4);
    const double fibre = 0.06 * (Hash(x / 3, y) - 0.5);
    return std::clamp(1 - strength * std::pow(ring, 3) + fibre, 0.0, 1.0);
}

void PaintWood(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < kScreenWidth; ++x) {
            const double t = Grain(x, y);
            const auto channel = [t](double dark, double light) {
                return static_cast<std::uint32_t>(std::lround(255 * (dark + (light - dark) * t)));
            };
            row[x] = 0xFF000000u | channel(kWoodDark.red, kWoodLight.red) << 16 |
                     channel(kWoodDark.green, kWoodLight.green) << 8 |
                     channel(kWoodDark.blue, kWoodLight.blue);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// A bevelled edge round the whole board and a soft light from the top left.
void PaintBoardEdge(cairo_t* cr) {
    const Box screen{0, 0, static_cast<double>(kScreenWidth), static_cast<double>(kScreenHeight)};
    cairo_pattern_t* light =
        cairo_pattern_create_radial(screen.width * 0.3, screen.height * 0.25, 0, screen.width * 0.3,
                                    screen.height * 0.25, screen.width * 0.9);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.95, 0.85, 0.10);
    cairo_pattern_add_color_stop_rgba(light, 1, 0.2, 0.1, 0.05, 0.18);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);

    const Box inner = Grown(screen, -kFrameWidth);
    StrokeBevel(cr, inner, kFrameWidth, kWoodHighlight, kWoodEdge);
    cairo_set_line_width(cr, 1);
    SetColour(cr, kWoodEdge);
    cairo_rectangle(cr, 0.5, 0.5, screen.width - 1, screen.height - 1);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------
// Left side: title, shutter, slots and marker holes.

// The four reveal rectangles and the gaps between them.
Box RevealStrip() {
    const Box first = BoxOf(RevealRect(0));
    const Box last = BoxOf(RevealRect(kPegsPerRow - 1));
    return {first.x, first.y, last.x + last.width - first.x, first.height};
}

// The title, centred over the slot columns.
void PaintTitle(cairo_t* cr) {
    UseFont(cr, kTitleSize, CAIRO_FONT_WEIGHT_BOLD);
    ShowEngraved(cr, kTitle, CentreX(RevealStrip()), kTitleBaseline);
}

// One closed shutter leaf over a reveal rectangle: slats and a "?".
void PaintShutterLeaf(cairo_t* cr, const Box& leaf) {
    cairo_rectangle(cr, leaf.x, leaf.y, leaf.width, leaf.height);
    FillVertical(cr, leaf, kShutterTop, kShutterBottom);
    constexpr double kSlatPitch = 4;
    cairo_set_line_width(cr, 1);
    for (double y = leaf.y + kSlatPitch; y < leaf.y + leaf.height; y += kSlatPitch) {
        SetColour(cr, kShutterSlat);
        cairo_move_to(cr, leaf.x, y + 0.5);
        cairo_line_to(cr, leaf.x + leaf.width, y + 0.5);
        cairo_stroke(cr);
    }
    UseFont(cr, kShutterMarkSize, CAIRO_FONT_WEIGHT_BOLD);
    SetColour(cr, kShutterSlat);
    ShowCentred(cr, "?", CentreX(leaf) + 1, CentreY(leaf) + 1);
    SetColour(cr, kShutterMark);
    ShowCentred(cr, "?", CentreX(leaf), CentreY(leaf));
}

void PaintRevealShutter(cairo_t* cr) {
    const Box trough = Grown(RevealStrip(), kRevealTrough);
    AddRoundedBox(cr, trough, kRevealTrough);
    FillVertical(cr, trough, kWellTop, kWellBottom);
    StrokeBevel(cr, trough, 1, kWoodEdge, kWoodHighlight);
    for (int i = 0; i < kPegsPerRow; ++i) {
        PaintShutterLeaf(cr, BoxOf(RevealRect(i)));
    }
}

// The middle of the band between the shutter's trough and row 1, where the
// column headings go.
double HeaderCentreY() {
    const double below_trough = RevealStrip().y + RevealStrip().height + kRevealTrough;
    return (below_trough + kHeaderGap + RowTop(1)) / 2;
}

// The digit keys 1 to 4 over the slot columns.
void PaintSlotKeys(cairo_t* cr) {
    for (int i = 0; i < kPegsPerRow; ++i) {
        PaintKeyCap(cr, kSlotKeyLabels[i].data(), CentreX(BoxOf(SlotRect(i, RowTop(1)))),
                    HeaderCentreY());
    }
}

// A recessed well exactly over a slot rectangle, with a peg hole in it.
void PaintSlotWell(cairo_t* cr, const SDL_Rect& slot_rect) {
    const Box slot = BoxOf(slot_rect);
    StrokeBevel(cr, slot, 1, kWoodEdge, kWoodHighlight);
    cairo_rectangle(cr, slot.x, slot.y, slot.width, slot.height);
    FillVertical(cr, slot, kWellTop, kWellBottom);
    cairo_pattern_t* hole = cairo_pattern_create_radial(CentreX(slot), CentreY(slot) - 1, 0,
                                                        CentreX(slot), CentreY(slot), kHoleRadius);
    cairo_pattern_add_color_stop_rgba(hole, 0, kWellHole.red, kWellHole.green, kWellHole.blue, 1);
    cairo_pattern_add_color_stop_rgba(hole, 0.7, kWellHole.red, kWellHole.green, kWellHole.blue,
                                      0.9);
    cairo_pattern_add_color_stop_rgba(hole, 1, kWellHole.red, kWellHole.green, kWellHole.blue, 0);
    cairo_set_source(cr, hole);
    cairo_arc(cr, CentreX(slot), CentreY(slot), kHoleRadius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(hole);
}

// Width of a column's 2 by 2 grid of markers.
constexpr double kMarkerGridWidth = kMarkerOffsets[kPegsPerRow - 1].x + kMarkerSize;

double MarkerColumnCentreX(const MarkerColumn& column) { return column.x + kMarkerGridWidth / 2; }

// The parchment strip that carries both marker columns of every row and
// the "X" the game writes over an empty column.
Box MarkerStrip() {
    const double left = kExactColumn.no_match.x - kStripMargin;
    const double right = kColourColumn.x + kMarkerGridWidth + kStripMargin;
    const double top = RowTop(1);
    const double bottom = RowTop(kFirstRow) + kRowHeight;
    return {left, top, right - left, bottom - top};
}

void PaintMarkerHole(cairo_t* cr, const SDL_Rect& marker) {
    const Box hole = Grown(BoxOf(marker), kMarkerHoleMargin);
    FillBox(cr, hole, kHoleRim);
    FillBox(cr, BoxOf(marker), kHoleFloor);
}

void PaintMarkerStrip(cairo_t* cr) {
    const Box strip = MarkerStrip();
    StrokeBevel(cr, strip, 1, kWoodEdge, kWoodHighlight);
    cairo_rectangle(cr, strip.x, strip.y, strip.width, strip.height);
    FillVertical(cr, strip, kParchment, kParchmentShade);
    cairo_set_line_width(cr, 1);
    SetColour(cr, kParchmentEdge);
    for (Sint32 row = kFirstRow; row > 1; --row) {
        const double between_rows = RowTop(row) + 0.5;
        cairo_move_to(cr, strip.x + 3, between_rows);
        cairo_line_to(cr, strip.x + strip.width - 3, between_rows);
        cairo_stroke(cr);
    }
    const double mid = (kExactColumn.x + kMarkerGridWidth + kColourColumn.x) / 2;
    cairo_move_to(cr, std::floor(mid) + 0.5, strip.y + 3);
    cairo_line_to(cr, std::floor(mid) + 0.5, strip.y + strip.height - 3);
    cairo_set_source_rgba(cr, kParchmentEdge.red, kParchmentEdge.green, kParchmentEdge.blue, 0.5);
    cairo_stroke(cr);
    for (Sint32 row = kFirstRow; row >= 1; --row) {
        for (int i = 0; i < kPegsPerRow; ++i) {
            PaintMarkerHole(cr, MarkerRect(kExactColumn, i, RowTop(row)));
            PaintMarkerHole(cr, MarkerRect(kColourColumn, i, RowTop(row)));
        }
    }
}

// A black and a white dot over the two marker columns, for what each counts.
void PaintMarkerLegend(cairo_t* cr) {
    const std::array<const MarkerColumn*, 2> columns{&kExactColumn, &kColourColumn};
    const std::array<Tone, 2> dots{kLegendBlack, kLegendWhite};
    for (size_t i = 0; i < columns.size(); ++i) {
        const double centre_x = MarkerColumnCentreX(*columns[i]);
        cairo_arc(cr, centre_x, HeaderCentreY(), kLegendDotRadius + 1, 0, 2 * std::numbers::pi);
        SetColour(cr, kWoodEdge);
        cairo_fill(cr);
        cairo_arc(cr, centre_x, HeaderCentreY(), kLegendDotRadius, 0, 2 * std::numbers::pi);
        SetColour(cr, dots[i]);
        cairo_fill(cr);
    }
}

void PaintRows(cairo_t* cr) {
    for (Sint32 row = kFirstRow; row >= 1; --row) {
        for (int i = 0; i < kPegsPerRow; ++i) {
            PaintSlotWell(cr, SlotRect(i, RowTop(row)));
        }
    }
}

// ---------------------------------------------------------------------
// Right side: message plaque, buttons, palette and selection indicator.

void PaintMessagePlaque(cairo_t* cr) {
    const Box message{static_cast<double>(kMessageAnchor.x), static_cast<double>(kMessageAnchor.y),
                      kMessageWidth, kMessageHeight};
    const Box plaque = Grown(message, kPlaqueMargin);
    AddRoundedBox(cr, plaque, 4);
    SetColour(cr, kWoodEdge);
    cairo_fill(cr);
    const Box face = Grown(plaque, -1);
    AddRoundedBox(cr, face, 3);
    FillVertical(cr, face, kParchment, kParchmentShade);
}

// A grey button under the box the game fills, so that the board looks
// whole before the menu is first drawn, with the key that also works.
void PaintMenuButton(cairo_t* cr, const MenuButton& button, const char* key_hint) {
    const Box box = BoxOf(button.box);
    const Box outline = Grown(box, kBevel + 1);
    FillBox(cr, outline, kWoodEdge);
    StrokeBevel(cr, box, kBevel, kButtonLight, kButtonShadow);
    FillBox(cr, box, kButtonGrey);

    UseFont(cr, kLabelSize, CAIRO_FONT_WEIGHT_BOLD);
    SetColour(cr, kInk);
    cairo_move_to(cr, button.upper_label.x, button.upper_label.y + kLabelBaselineDrop);
    cairo_show_text(cr, button.upper_text);
    cairo_move_to(cr, button.lower_label.x, button.lower_label.y + kLabelBaselineDrop);
    cairo_show_text(cr, button.lower_text);

    PaintKeyCap(cr, key_hint, CentreX(box),
                outline.y + outline.height + kKeyCapGap + kKeyCapSize / 2);
}

void PaintPaletteCell(cairo_t* cr, const Area& cell_area, int colour_index) {
    const Box cell = BoxOf(cell_area);
    AddRoundedBox(cr, Grown(cell, 1), kSwatchRadius + 1);
    SetColour(cr, kWoodEdge);
    cairo_fill(cr);
    AddRoundedBox(cr, cell, kSwatchRadius);
    SetColour(cr, kPegColours[colour_index]);
    cairo_fill(cr);
    // A soft sheen along the top edge, well clear of the cell's middle.
    const Box sheen{cell.x + 2, cell.y + 1, cell.width - 4, cell.height / 3};
    AddRoundedBox(cr, sheen, kSwatchRadius - 1);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, sheen.y, 0, sheen.y + sheen.height);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);

    UseFont(cr, kKeySize, CAIRO_FONT_WEIGHT_BOLD);
    SetColour(cr, kColourIsLight[colour_index] ? kKeyOnLight : kKeyOnDark);
    ShowCentred(cr, kColourKeyLabels[colour_index].data(), cell.x + cell.width - 8, CentreY(cell));
}

void PaintPalette(cairo_t* cr) {
    for (int i = 0; i < kColourCount; ++i) {
        PaintPaletteCell(cr, kPaletteCells[i], i);
    }
}

void PaintSelectionIndicator(cairo_t* cr) {
    const Box indicator = BoxOf(kSelectionIndicator);
    const Box frame = Grown(indicator, kIndicatorFrame);
    AddRoundedBox(cr, frame, 3);
    FillVertical(cr, frame, kWoodEdge, kEngraving);
    StrokeBevel(cr, indicator, 1, kEngraving, kWoodHighlight);
    FillBox(cr, indicator, kPegColours[kStartColourIndex]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
    cairo_t* cr = cairo_create(surface);
    PaintWood(surface);
    PaintBoardEdge(cr);
    PaintTitle(cr);
    PaintRevealShutter(cr);
    PaintSlotKeys(cr);
    PaintMarkerLegend(cr);
    PaintMarkerStrip(cr);
    PaintRows(cr);
    PaintMessagePlaque(cr);
    PaintMenuButton(cr, kNewGameButton, "n");
    PaintMenuButton(cr, kMakeGuessButton, "Return");
    PaintPalette(cr);
    PaintSelectionIndicator(cr);
    cairo_destroy(cr);

    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
