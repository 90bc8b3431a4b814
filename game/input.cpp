/*
 * Applies held keys and pointer clicks to the game state and paints the result. Both handlers look
 * for New Game first and return before touching anything, so the caller can start over. Otherwise
 * they change the chosen colour or the guess, paint one or more targets, and pass a full row to
 * SubmitGuess, which scores it and ends the game after the last row. GameIsOver guards each use of
 * the current row, because row is 0 after a loss and names no row on the board.
 */
#include "input.h"

#include "controls.h"
#include "evaluate.h"
#include "font.h"
#include "platform.h"

namespace {

// The rectangle is taken by value because SDL_FillRect wants a pointer it may write through, while
// the button boxes are constants.
void Fill(SDL_Surface* screen, SDL_Rect rect, Uint32 pixel) { SDL_FillRect(screen, &rect, pixel); }

Uint32 Map(const SDL_Surface* screen, const Rgb& rgb) {
    return SDL_MapRGB(screen->format, rgb.red, rgb.green, rgb.blue);
}

void UpdateScreen(SDL_Surface* screen) { ShowArea(screen, 0, 0, 0, 0); }

void DrawButton(SDL_Surface* screen, const MenuButton& button, bool lit) {
    Fill(screen, button.box, Map(screen, lit ? kMenuLitGrey : kMenuGrey));
}

void DrawLabels(SDL_Surface* screen, const MenuButton& button) {
    FontDrawText(screen, button.upper_label.x, button.upper_label.y, button.upper_text);
    FontDrawText(screen, button.lower_label.x, button.lower_label.y, button.lower_text);
}

struct Pointer {
    Sint32 x;
    Sint32 y;
};

Pointer PointerOver(const SDL_Surface* screen) {
    int x = 0;
    int y = 0;
    ReadPointer(screen, x, y);
    return {x, y};
}

// Colour and slot keys; returns whether any slot took the colour.
bool ApplyPlayKeys(SDL_Surface* screen, const ColourTable& colours, GameState& state,
                   PegLetters letters, const Uint8* keys) {
    // All held keys count, not just the one that went down. With several colour keys held the last
    // in kColourKeys wins: a and v together choose 8. Colours come before slots, so a colour key
    // held with a slot key places the new colour.
    for (int index = 0; index < kColourCount; ++index) {
        if (keys[kColourKeys[index]]) {
            state.selected_colour = index + 1;
        }
    }
    const Sint32 row_top = RowTop(state.row);
    bool placed = false;
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (keys[kSlotKeys[index]]) {
            state.guess[index] = state.selected_colour;
            PaintPeg(screen, SlotRect(index, row_top), colours, state.selected_colour, letters);
            placed = true;
        }
    }
    return placed;
}

}  // namespace

PegColour PaletteColourAt(Sint32 x, Sint32 y) {
    for (int index = 0; index < kColourCount; ++index) {
        if (Contains(kPaletteCells[index], x, y)) {
            return index + 1;
        }
    }
    return kEmptySlot;
}

// For row 10 (row_top 420), slot 0 covers x 116 to 154 and y 421 to 449, so (155, 430) lies in the
// gap and gives -1.
int SlotAt(Sint32 row_top, Sint32 x, Sint32 y) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (Contains(Covered(SlotRect(index, row_top)), x, y)) {
            return index;
        }
    }
    return -1;
}

KeyOutcome HandleKeyDown(SDL_Surface* screen, const ColourTable& colours, GameState& state,
                         PegLetters letters) {
    const Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys[kNewGameKey]) {
        return KeyOutcome::kNewGame;
    }
    const bool placed = !GameIsOver(state) && ApplyPlayKeys(screen, colours, state, letters, keys);
    if (!placed) {
        PaintPeg(screen, kSelectionIndicator, colours, state.selected_colour, letters);
    }
    // Presents a newly placed peg before any scoring starts.
    UpdateScreen(screen);
    // Tested after the slot keys were applied, so Return held while the last empty slot is filled
    // submits the row at once.
    if (keys[kSubmitKey] && !GameIsOver(state) && GuessIsComplete(state)) {
        SubmitGuess(screen, colours, state, letters);
    }
    return keys[kQuitKey] ? KeyOutcome::kQuit : KeyOutcome::kRedrawMenu;
}

ClickOutcome HandleMouseButtonDown(SDL_Surface* screen, const ColourTable& colours,
                                   GameState& state, PegLetters letters) {
    const Pointer pointer = PointerOver(screen);
    if (Contains(kNewGameButton.click, pointer.x, pointer.y)) {
        return ClickOutcome::kNewGame;
    }
    // Submitting moves state.row, yet the tests below still use the same pointer. That is harmless
    // because this button's area overlaps no palette cell and no slot.
    if (Contains(kMakeGuessButton.click, pointer.x, pointer.y) && GuessIsComplete(state) &&
        !GameIsOver(state)) {
        SubmitGuess(screen, colours, state, letters);
    }
    // Stays the target unless a slot is hit, so a click that hits nothing, or comes after the end,
    // just repaints the indicator.
    SDL_Rect target = kSelectionIndicator;
    if (!GameIsOver(state)) {
        const PegColour chosen = PaletteColourAt(pointer.x, pointer.y);
        if (chosen != kEmptySlot) {
            state.selected_colour = chosen;
        }
        const Sint32 row_top = RowTop(state.row);
        const int slot = SlotAt(row_top, pointer.x, pointer.y);
        if (slot >= 0) {
            state.guess[slot] = state.selected_colour;
            target = SlotRect(slot, row_top);
        }
    }
    PaintPeg(screen, target, colours, state.selected_colour, letters);
    UpdateScreen(screen);
    return ClickOutcome::kPainted;
}

void DrawMenu(SDL_Surface* screen, const GameState& state) {
    const Pointer pointer = PointerOver(screen);
    DrawButton(screen, kMakeGuessButton,
               Contains(kMakeGuessButton.hover, pointer.x, pointer.y) && !GameIsOver(state));
    DrawButton(screen, kNewGameButton, Contains(kNewGameButton.hover, pointer.x, pointer.y));
    // Labels follow the boxes, whose fill would cover them.
    DrawLabels(screen, kNewGameButton);
    DrawLabels(screen, kMakeGuessButton);
    ShowArea(screen, kMenuStrip.x, kMenuStrip.y, kMenuStrip.w, kMenuStrip.h);
}

void SubmitGuess(SDL_Surface* screen, const ColourTable& colours, GameState& state,
                 PegLetters letters) {
    // Taken before the decrement, since the markers belong beside the row just scored.
    const Sint32 row_top = RowTop(state.row);
    --state.row;
    state.won = EvaluateGuess(screen, state.secret, state.secret_matched, state.guess,
                              state.guess_matched, colours, row_top, letters);
    // A win on the top row also leaves row at 0, so won must be tested too.
    if (state.row == 0 && state.won != 1) {
        ShowLoss(screen, state.secret, colours, letters);
    }
}
