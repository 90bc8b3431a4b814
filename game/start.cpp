#include "start.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "picture_file.h"
#include "platform.h"

namespace {

// ZORVIK_INSTALLED_DATA_DIR is the build's data folder, e.g.
// "/usr/local/share/games/zorvik", without a trailing slash, and
// ZORVIK_INSTALLED_LOCALE_DIR its catalogs' ("/usr/local/share/locale").
constexpr DataPaths kInstalledPaths{ZORVIK_INSTALLED_DATA_DIR "/board.png",
                                    ZORVIK_INSTALLED_DATA_DIR "/14P_Copperplate_Blue.png",
                                    ZORVIK_INSTALLED_LOCALE_DIR};
constexpr DataPaths kWorkingDirectoryPaths{"board.png", "14P_Copperplate_Blue.png", "locale"};

// Alpha of each fade pass: 0, 15, ..., 240, then 255 (18 passes).
constexpr int kFadeStep = 15;
constexpr int kFadeLastBelowOpaque = 240;

bool Exists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

void FadeIn(SDL_Surface* screen, SDL_Surface* board) {
    for (int alpha = 0;; alpha += kFadeStep) {
        const Uint8 pass_alpha = alpha > kFadeLastBelowOpaque ? SDL_ALPHA_OPAQUE : alpha;
        // The opaque pass is a plain copy, which an opaque blend is anyway:
        // under sdl2-compat on SDL 3 a blend onto a paletted screen picks
        // its entries as if the palette were SDL's default one, and only a
        // copy leaves the board in the screen's own colours.
        const Uint32 blend = pass_alpha == SDL_ALPHA_OPAQUE ? 0 : SDL_SRCALPHA;
        SDL_SetAlpha(board, blend, pass_alpha);
        SDL_Rect source{0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
        SDL_Rect target = source;
        SDL_BlitSurface(board, &source, screen, &target);
        // The game's first look after a lost display turns the loss into
        // SDL's quit.
        if (!ShowPass(screen) || pass_alpha == SDL_ALPHA_OPAQUE) {
            return;
        }
    }
}

}  // namespace

DataPaths FindDataFiles() {
    if (Exists(kInstalledPaths.board) && Exists(kInstalledPaths.font)) {
        return kInstalledPaths;
    }
    return kWorkingDirectoryPaths;
}

ColourTable MapColours(const SDL_PixelFormat* format) {
    ColourTable colours{};
    for (int index = 0; index < kColourCount; ++index) {
        const Rgb& rgb = kPegRgb[index];
        colours[index] = SDL_MapRGB(format, rgb.red, rgb.green, rgb.blue);
    }
    return colours;
}

Sint32 StartGame(SDL_Surface* screen, const char* board_path, GameState& state) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SDL_Surface* board = LoadPicture(board_path);
    if (board == nullptr) {
        std::printf("Board didnt load: %s\n", SDL_GetError());
        return 0;
    }
    // On a true-colour screen the board in the screen's format takes SDL's
    // fast path in each of the 18 passes, where it would otherwise blend
    // channel by channel. A paletted screen takes it as loaded: sdl12-compat
    // blends a paletted board onto a paletted screen as black.
    if (screen->format->palette == nullptr) {
        board = ToDisplayFormat(board);
    }
    FadeIn(screen, board);
    SDL_FreeSurface(board);
    for (int index = 0; index < kPegsPerRow; ++index) {
        state.secret[index] = ColourFromRandom(std::rand());
        state.guess[index] = kEmptySlot;
        state.guess_matched[index] = 0;
        state.secret_matched[index] = 0;
    }
    state.row = kFirstRow;
    state.selected_colour = kBlack;
    state.won = 0;
    return 1;
}
