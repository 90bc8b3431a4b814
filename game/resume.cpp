/*
 * Rebuilds the board from already decoded data: the scored rows first, then the selection
 * indicator, then either the ending or the row still being composed. ShowArea comes last, so the
 * update covers everything painted.
 */
#include "resume.h"

#include "evaluate.h"
#include "platform.h"

namespace {

// The pegs of row that are not empty.
void PaintPegs(SDL_Surface* screen, const ColourTable& colours, const PegRow& pegs, Sint32 row,
               PegLetters letters) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (pegs[index] != kEmptySlot) {
            PaintPeg(screen, SlotRect(index, RowTop(row)), colours, pegs[index], letters);
        }
    }
}

}  // namespace

void PaintResumedGame(SDL_Surface* screen, const ColourTable& colours, const GameState& state,
                      const ScoredRows& rows, PegLetters letters) {
    for (Sint32 index = 0; index < rows.count; ++index) {
        // Row numbers fall as play goes on: with two scored rows, index 0 is painted in row 10 and
        // index 1 in row 9.
        const Sint32 row = kFirstRow - index;
        PaintPegs(screen, colours, rows.guesses[index], row, letters);
        PaintScore(screen, rows.counts[index], colours, RowTop(row));
    }
    PaintPeg(screen, kSelectionIndicator, colours, state.selected_colour, letters);
    if (state.won == 1) {
        ShowWin(screen, state.secret, colours, letters);
    } else if (GameIsOver(state)) {
        ShowLoss(screen, state.secret, colours, letters);
    } else {
        // Only a game in play paints guess here, since a won state's guess is the last scored row,
        // painted above.
        PaintPegs(screen, colours, state.guess, state.row, letters);
    }
    ShowArea(screen, 0, 0, 0, 0);
}
