/*
 * Scores a submitted row on screen and uncovers the hidden code when a game ends. EvaluateGuess
 * takes the counts from PairPegs and has them painted, then either hands over to ShowWin or
 * presents the screen and empties the guess and both flag rows for the next guess.
 */
#include "evaluate.h"

#include "font.h"
#include "platform.h"
#include "scoring.h"

namespace {

constexpr Sint32 kWinningCount = kPegsPerRow;

// Fills the first count markers of a column, or draws "X" for none.
void PaintMarkers(SDL_Surface* screen, const MarkerColumn& column, Sint32 count, Uint32 pixel,
                  Sint32 row_top) {
    if (count == 0) {
        FontDrawText(screen, column.no_match.x, row_top + column.no_match.y, "X");
        return;
    }
    // Three exact matches in row 10 (row_top 420) give squares at (23, 428), (33, 428) and (23,
    // 438). A count above 4 would read past kMarkerOffsets.
    for (int index = 0; index < count; ++index) {
        SDL_Rect marker = MarkerRect(column, index, row_top);
        SDL_FillRect(screen, &marker, pixel);
    }
}

void ClearRow(PegRow& row) { row.fill(0); }

}  // namespace

Sint32 EvaluateGuess(SDL_Surface* screen, const PegRow& secret, PegRow& secret_matched,
                     PegRow& guess, PegRow& guess_matched, const ColourTable& colours,
                     Sint32 row_top, PegLetters letters) {
    const PegCounts counts = PairPegs(secret, secret_matched, guess, guess_matched);
    PaintScore(screen, counts, colours, row_top);
    if (counts.exact == kWinningCount) {
        // The winning guess stays full, so GameIsOver, not GuessIsComplete, is what refuses
        // another submission.
        ShowWin(screen, secret, colours, letters);
        return 1;
    }
    ShowArea(screen, 0, 0, 0, 0);
    ClearRow(guess);
    ClearRow(guess_matched);
    ClearRow(secret_matched);
    return 0;
}

void PaintScore(SDL_Surface* screen, const PegCounts& counts, const ColourTable& colours,
                Sint32 row_top) {
    PaintMarkers(screen, kExactColumn, counts.exact, PixelOf(colours, kBlack), row_top);
    // Four exact matches leave no peg for a colour match, so without this test a win would get an
    // "X" here.
    if (counts.exact != kWinningCount) {
        PaintMarkers(screen, kColourColumn, counts.colour, PixelOf(colours, kWhite), row_top);
    }
}

void ShowWin(SDL_Surface* screen, const PegRow& secret, const ColourTable& colours,
             PegLetters letters) {
    // Drawn before the reveal, so the first peg's ShowPass already presents it; ShowLoss draws its
    // text last and needs its own ShowArea.
    FontDrawText(screen, kMessageAnchor.x, kMessageAnchor.y, "You WIN!!!");
    RevealCode(screen, secret, colours, letters);
}

void ShowLoss(SDL_Surface* screen, const PegRow& secret, const ColourTable& colours,
              PegLetters letters) {
    RevealCode(screen, secret, colours, letters);
    FontDrawText(screen, kMessageAnchor.x, kMessageAnchor.y, "You Lose!");
    ShowArea(screen, 0, 0, 0, 0);
}

void RevealCode(SDL_Surface* screen, const PegRow& secret, const ColourTable& colours,
                PegLetters letters) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        PaintPeg(screen, RevealRect(index), colours, secret[index], letters);
        ShowPass(screen);
    }
}
