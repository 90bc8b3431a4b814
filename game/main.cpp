// Zorvik Mind: the entry function. It owns the screen, the font picture,
// the colour table, the one game state and the data paths for the whole
// run. Returns 0 when the player quits with Escape and -1 after any
// start-up or load failure, through the platform's EndRun; SDL_Quit runs
// at every exit once SDL is up.
// --help and --version answer and return 0, and a command line that is
// not understood returns 2, all before SDL starts; --letters, --speak and
// --scale N start the game.
#include <cstdio>
#include <cstdlib>

#include "command_line.h"
#include "font.h"
#include "loop.h"
#include "phrases.h"
#include "picture_file.h"
#include "platform.h"
#include "screen_setup.h"
#include "start.h"

namespace {
constexpr const char* kCaption = "Zorvik Mind";

// FillPhrasebook's lookup: the platform's open catalog.
const char* FromCatalog(const PhraseSource& source, int count, void*) {
    return CatalogText(source.key, source.english_plural, count);
}
}  // namespace

int main(int argc, char** argv) {
    const CommandLineOutcome command_line = ReadCommandLine(argc, argv, stdout, stderr);
    if (!command_line.start_game) {
        return command_line.exit_status;
    }
    const StartMask start_mask = PrepareProcess();
    const DataPaths paths = FindDataFiles();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Could not initialize SDL: %s\n", SDL_GetError());
        return EndRun(-1);
    }
    std::atexit(SDL_Quit);
    SDL_Surface* screen = OpenScreen({kScreenWidth, kScreenHeight, kScreenBitsPerPixel,
                                      SDL_ANYFORMAT, command_line.scale, kLargestScale});
    if (screen == nullptr) {
        std::fprintf(stderr, "Couldn't create a surface: %s\n", SDL_GetError());
        return EndRun(-1);
    }
    // Before the caption, which the tests find the window by.
    PrepareWindow();
    PrepareScreen(screen);
    Session session{screen, MapColours(screen->format), GameState{}, paths.board,
                    command_line.letters ? PegLetters::kShown : PegLetters::kNone};
    SDL_Surface* loaded_font = LoadPicture(paths.font);
    if (loaded_font == nullptr) {
        std::printf("font didnt load: %s", SDL_GetError());
        return EndRun(-1);
    }
    // Every glyph is a blit; in the screen's format it takes SDL's fast path.
    SDL_Surface* font = ToDisplayFormatAlpha(loaded_font);
    FontUseDefault(font);
    SDL_WM_SetCaption(kCaption, kCaption);
    if (StartSessionGame(session) != 1) {
        return EndRun(-1);
    }
    // After the first paint, so that the board shows as soon as ever.
    Phrasebook phrases;
    FillPhrasebook(phrases, OpenCatalog(paths.catalogs), FromCatalog, nullptr);
    CloseCatalog();
    session.phrases = &phrases;
    session.voice = OpenVoice(command_line.speak, phrases.language.data());
    // The page's kept game, if any; a new game replaces what failed to decode.
    if (!ResumeKeptGame(session)) {
        TellNewGame(session);
    }
    KeepChangedGame(session);
    const int result = RunEventLoop(session, StartEventWait(start_mask, screen));
    CloseVoice(session.voice);
    if (result == 0) {
        SDL_FreeSurface(font);
        SDL_FreeSurface(screen);  // SDL leaves its own video surface alone here
    }
    return EndRun(result);
}
