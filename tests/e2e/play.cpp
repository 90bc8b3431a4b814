#include "play.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace e2e {

namespace {

// The keys that choose colours 1 to 8 and place into slots 1 to 4.
constexpr std::array<const char*, kColourCount> kColourKeys{"a", "z", "s", "x", "d", "c", "f", "v"};
constexpr std::array<const char*, kPegsPerRow> kSlotKeys{"1", "2", "3", "4"};
constexpr const char* kSubmitKey = "Return";
constexpr const char* kNewGameKey = "n";

// The number of markers of colour in a column, and whether they fill
// the first places in order.
struct ColumnMarks {
    int count;
    bool in_order;
};

ColumnMarks ReadColumn(const Frame& frame, int column_left, int row, const Colour& colour) {
    ColumnMarks marks{0, true};
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (AreaIs(frame, MarkerArea(column_left, index, row), colour)) {
            marks.in_order = marks.in_order && marks.count == index;
            ++marks.count;
        }
    }
    return marks;
}

testing::AssertionResult Failure(const std::string& what) {
    return testing::AssertionFailure() << what;
}

testing::AssertionResult Await(const Harness& harness, const std::string& what,
                               const std::function<bool(const Frame&)>& shows) {
    if (WaitForWindow(harness, shows)) {
        return testing::AssertionSuccess();
    }
    return Failure("timed out waiting for " + what);
}

// A click there, or with kTaps a tap.
bool PressAt(const Harness& harness, Controls controls, Point at) {
    return controls == Controls::kTaps ? TapAt(harness.input, at)
                                       : ClickAt(harness.input, harness.window, at);
}

testing::AssertionResult ChooseByPointing(const Harness& harness, Controls controls, int colour) {
    const PegLook look = PegLookOf(harness);
    if (ShowsPeg(CaptureWindow(harness), kSelectionIndicator, colour, look)) {
        return testing::AssertionSuccess();
    }
    if (!PressAt(harness, controls, PaletteCellCentre(colour))) {
        return Failure("xdotool cannot click");
    }
    return Await(
        harness, "the selection indicator to show colour " + std::to_string(colour),
        [&](const Frame& frame) { return ShowsPeg(frame, kSelectionIndicator, colour, look); });
}

testing::AssertionResult PlaceByPointing(const Harness& harness, Controls controls, int row,
                                         int slot, int colour) {
    if (testing::AssertionResult chosen = ChooseByPointing(harness, controls, colour); !chosen) {
        return chosen;
    }
    const Area area = SlotArea(slot, row);
    if (!PressAt(harness, controls, Centre(area))) {
        return Failure("xdotool cannot click");
    }
    const PegLook look = PegLookOf(harness);
    return Await(harness,
                 "slot " + std::to_string(slot + 1) + " of row " + std::to_string(row) +
                     " to show colour " + std::to_string(colour),
                 [&](const Frame& frame) { return ShowsPeg(frame, area, colour, look); });
}

// Holds the colour key, presses the slot key with it, and lets go once
// the slot shows the colour: the game reads the keys that are down when
// it handles the key-down, so a key let go too soon would be missed. The
// colour key goes up first, so that it never comes up and down again in
// a row (a pair that SDL may take for key repeat and drop).
testing::AssertionResult PlaceByKeys(const Harness& harness, int row, int slot, int colour) {
    const char* colour_key = kColourKeys[colour - 1];
    const char* slot_key = kSlotKeys[slot];
    if (!KeyDown(harness.input, colour_key) || !KeyDown(harness.input, slot_key)) {
        return Failure("xdotool cannot press keys");
    }
    const Area area = SlotArea(slot, row);
    const PegLook look = PegLookOf(harness);
    testing::AssertionResult placed = Await(
        harness,
        "slot " + std::to_string(slot + 1) + " of row " + std::to_string(row) + " to show colour " +
            std::to_string(colour) + " (keys " + colour_key + " + " + slot_key + ")",
        [&](const Frame& frame) { return ShowsPeg(frame, area, colour, look); });
    if (!KeyUp(harness.input, colour_key) || !KeyUp(harness.input, slot_key)) {
        return Failure("xdotool cannot release keys");
    }
    return placed;
}

testing::AssertionResult Place(const Harness& harness, Controls controls, int row, int slot,
                               int colour) {
    return controls == Controls::kKeys ? PlaceByKeys(harness, row, slot, colour)
                                       : PlaceByPointing(harness, controls, row, slot, colour);
}

// Presses Return or clicks Make Guess and waits until shows accepts a
// frame; the key stays down until then.
testing::AssertionResult SubmitAndAwait(const Harness& harness, Controls controls,
                                        const std::string& what,
                                        const std::function<bool(const Frame&)>& shows) {
    const bool sent = controls == Controls::kKeys ? KeyDown(harness.input, kSubmitKey)
                                                  : PressAt(harness, controls, kMakeGuessButton);
    if (!sent) {
        return Failure("xdotool cannot submit");
    }
    testing::AssertionResult shown = Await(harness, what, shows);
    if (controls == Controls::kKeys && !KeyUp(harness.input, kSubmitKey)) {
        return Failure("xdotool cannot release Return");
    }
    return shown;
}

bool LitAt(const Frame& frame, Point pixel) { return frame.At(pixel.x, pixel.y) == kButtonLitGrey; }

// Waits for the New Game box to be lit or dark. The game handles events
// in order, so once a pointer motion has changed the box, every input
// sent before that motion has been handled.
testing::AssertionResult AwaitNewGameBox(const Harness& harness, bool lit) {
    return Await(harness, lit ? "the New Game box to light up" : "the New Game box to go dark",
                 [lit](const Frame& frame) { return LitAt(frame, kNewGameBoxPixel) == lit; });
}

testing::AssertionResult LightNewGame(const Harness& harness) {
    if (!MovePointer(harness.input, harness.window, kNewGameButton)) {
        return Failure("xdotool cannot move the pointer");
    }
    return AwaitNewGameBox(harness, true);
}

// With the pointer on the lit New Game box: moves to at and clicks there
// in one go, waits until the motion has darkened the box (the click came
// right behind it), then lights the box again. For clicks that should
// change nothing, whose own effect cannot be waited for. With kTaps, a
// tap at at and then the pointer's move off the box, as a tap moves no
// pointer.
testing::AssertionResult ClickAndSettle(const Harness& harness, Controls controls, Point at) {
    const bool sent =
        controls == Controls::kTaps
            ? TapAt(harness.input, at) && MovePointer(harness.input, harness.window, kTitleSpot)
            : ClickAt(harness.input, harness.window, at);
    if (!sent) {
        return Failure("xdotool cannot click");
    }
    if (testing::AssertionResult moved = AwaitNewGameBox(harness, false); !moved) {
        return moved;
    }
    return LightNewGame(harness);
}

// With the pointer on the lit New Game box: presses keys, moves the
// pointer off the box and waits until it has gone dark, so that the
// key-downs were handled while the keys were down, then lets them go in
// order and lights the box again. For keys that should change nothing.
testing::AssertionResult HoldKeysAndSettle(const Harness& harness,
                                           const std::vector<const char*>& keys) {
    for (const char* key : keys) {
        if (!KeyDown(harness.input, key)) {
            return Failure("xdotool cannot press keys");
        }
    }
    if (!MovePointer(harness.input, harness.window, kTitleSpot)) {
        return Failure("xdotool cannot move the pointer");
    }
    testing::AssertionResult handled = AwaitNewGameBox(harness, false);
    for (const char* key : keys) {
        if (!KeyUp(harness.input, key)) {
            return Failure("xdotool cannot release keys");
        }
    }
    return handled ? LightNewGame(harness) : handled;
}

}  // namespace

PegLook PegLookOf(const Harness& harness) {
    const std::vector<std::string>& arguments = harness.arguments;
    return std::find(arguments.begin(), arguments.end(), "--letters") != arguments.end()
               ? PegLook::kLettered
               : PegLook::kPlain;
}

const char* ControlsName(Controls controls) {
    switch (controls) {
        case Controls::kMouse:
            return "Mouse";
        case Controls::kKeys:
            return "Keys";
        case Controls::kTaps:
            break;
    }
    return "Taps";
}

RowMarks ReadRowMarks(const Frame& frame, const Frame& board, int row) {
    const Area exact_area = MarkerColumnArea(kExactColumnLeft, row);
    const Area colour_area = MarkerColumnArea(kColourColumnLeft, row);
    const bool exact_blank = SameIn(frame, board, exact_area);
    const bool colour_blank = SameIn(frame, board, colour_area);
    const ColumnMarks exact = ReadColumn(frame, kExactColumnLeft, row, PegColour(1));
    const ColumnMarks colour = ReadColumn(frame, kColourColumnLeft, row, PegColour(2));
    RowMarks marks{};
    marks.scored = !exact_blank || !colour_blank;
    marks.well_formed = exact.in_order && colour.in_order && !exact_blank;
    marks.score = {exact.count, colour.count};
    marks.colour_column_blank = colour_blank;
    return marks;
}

std::optional<Code> ReadRevealedCode(const Frame& frame, PegLook look) {
    Code code{};
    for (int index = 0; index < kPegsPerRow; ++index) {
        code[index] = 0;
        for (int colour = 1; colour <= kColourCount; ++colour) {
            if (ShowsPeg(frame, RevealArea(index), colour, look)) {
                code[index] = colour;
            }
        }
        if (code[index] == 0) {
            return std::nullopt;
        }
    }
    return code;
}

testing::AssertionResult PointAtTitle(const Harness& harness) {
    if (!MovePointer(harness.input, harness.window, kTitleSpot)) {
        return Failure("xdotool cannot move the pointer");
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult PlayRow(const Harness& harness, Controls controls, int row,
                                 const Code& code, Score& score) {
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        if (testing::AssertionResult placed = Place(harness, controls, row, slot, code[slot]);
            !placed) {
            return placed;
        }
    }
    const Frame& board = harness.board;
    testing::AssertionResult scored =
        SubmitAndAwait(harness, controls, "the markers of row " + std::to_string(row),
                       [&](const Frame& frame) { return ReadRowMarks(frame, board, row).scored; });
    if (!scored) {
        return scored;
    }
    const RowMarks marks = ReadRowMarks(CaptureWindow(harness), board, row);
    if (!marks.well_formed) {
        return testing::AssertionFailure()
               << "row " << row << " shows markers out of order or an empty column without \"X\" ("
               << marks.score << ")";
    }
    score = marks.score;
    return testing::AssertionSuccess();
}

testing::AssertionResult BreakCode(const Harness& harness, Controls controls,
                                   std::vector<Turn>& turns) {
    std::vector<Code> candidates = AllCodes();
    turns.clear();
    for (int row = kRowCount; row >= 1; --row) {
        const Code guess = ChooseGuess(candidates);
        Score score{};
        if (testing::AssertionResult played = PlayRow(harness, controls, row, guess, score);
            !played) {
            return played;
        }
        turns.push_back({guess, score});
        if (score.exact == kPegsPerRow) {
            return testing::AssertionSuccess();
        }
        candidates = KeepConsistent(candidates, guess, score);
        if (candidates.empty()) {
            return Failure("no code fits the markers shown so far");
        }
    }
    return Failure("ten rows without a win");
}

testing::AssertionResult TryToPlay(const Harness& harness, Controls controls, int row,
                                   const Code& code) {
    if (testing::AssertionResult ready = LightNewGame(harness); !ready) {
        return ready;
    }
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        const bool by_keys = controls == Controls::kKeys;
        testing::AssertionResult tried =
            by_keys ? HoldKeysAndSettle(harness, {kColourKeys[code[slot] - 1], kSlotKeys[slot]})
                    : ClickAndSettle(harness, controls, PaletteCellCentre(code[slot]));
        if (tried && !by_keys) {
            tried = ClickAndSettle(harness, controls, Centre(SlotArea(slot, row)));
        }
        if (!tried) {
            return tried;
        }
    }
    return controls == Controls::kKeys ? HoldKeysAndSettle(harness, {kSubmitKey})
                                       : ClickAndSettle(harness, controls, kMakeGuessButton);
}

testing::AssertionResult StartNewGame(const Harness& harness, Controls controls) {
    const bool sent = controls == Controls::kKeys ? KeyDown(harness.input, kNewGameKey)
                                                  : PressAt(harness, controls, kNewGameButton);
    if (!sent) {
        return Failure("xdotool cannot start a new game");
    }
    const Frame& board = harness.board;
    const PegLook look = PegLookOf(harness);
    testing::AssertionResult faded =
        Await(harness, "the board picture of a new game", [&](const Frame& frame) {
            return SameOutside(frame, board, {kMenuStrip, kSelectionIndicator}) &&
                   (look == PegLook::kPlain ? SameIn(frame, board, kSelectionIndicator)
                                            : ShowsPeg(frame, kSelectionIndicator, 1, look));
        });
    if (controls == Controls::kKeys && !KeyUp(harness.input, kNewGameKey)) {
        return Failure("xdotool cannot release n");
    }
    return faded;
}

std::optional<Frame> HoverMakeGuess(const Harness& harness) {
    if (!MovePointer(harness.input, harness.window, kMakeGuessButton)) {
        return std::nullopt;
    }
    return WaitForWindow(harness,
                         [](const Frame& frame) { return !LitAt(frame, kNewGameBoxPixel); });
}

}  // namespace e2e
