// What the game needs of the platform it runs on, one implementation a
// platform, chosen by the build: platform/desktop/ for SDL 1.2 on a Linux
// desktop (an X server or a Wayland compositor), platform/web/ for
// Emscripten's SDL 1.2 in a web page. The game's rules, input and
// painting call only these, and never ask which platform they run on.
#ifndef ZORVIK_PLATFORM_PLATFORM_H
#define ZORVIK_PLATFORM_PLATFORM_H

#include <SDL.h>

// The chosen platform's StartMask (what PrepareProcess hands on to
// StartEventWait), EventWait (the record of one wait for events) and
// Voice (what Say speaks through).
#include "platform_types.h"

// First thing in main, before SDL_Init. The desktop blocks SIGINT and
// SIGTERM (see BlockQuitSignals) and returns the mask it had before.
StartMask PrepareProcess();

// What the game asks of its screen: its size in game pixels, the depth
// and flags SDL_SetVideoMode takes, and how many screen pixels a side
// each game pixel covers.
struct ScreenRequest {
    int width;
    int height;
    int bits_per_pixel;
    Uint32 flags;
    int scale;          // 1 or more; 0 for the desktop's own scale
    int largest_scale;  // the desktop's own scale is cut down to this
};

// After SDL_Init, in place of SDL_SetVideoMode: the surface of
// request.width by request.height pixels that the game draws on, shown at
// the scale asked for, each game pixel a square of exactly its colour,
// never smoothed. The desktop finds its own scale under X11 (Xft.dpi) and
// Wayland (the outputs' scale) and has the library scale the window
// where it can (sdl12-compat's hints, set only where the player has not
// set them, never at scale 1); on classic SDL the result is a surface of
// the video surface's format, scaled up onto the window by ShowArea. A
// paletted display, and the page (which scales itself to its window),
// stay at scale 1. Null when SDL refuses, with the reason in
// SDL_GetError. SDL_FreeSurface frees the result and leaves SDL's own
// video surface alone, as it always does.
SDL_Surface* OpenScreen(const ScreenRequest& request);

// In place of SDL_UpdateRect on what OpenScreen returned: shows the part
// of screen at (x, y), w by h game pixels (all four 0: the whole screen)
// in the window.
void ShowArea(SDL_Surface* screen, Sint32 x, Sint32 y, Sint32 w, Sint32 h);

// Where the pointer is over screen, in game pixels: SDL_GetMouseState's
// position, brought back from the window's pixels.
void ReadPointer(const SDL_Surface* screen, int& x, int& y);

// Right after OpenScreen succeeded, before anything is drawn. The
// desktop keeps the libraries loaded so far mapped until the process ends
// and makes a lost X connection end the game (see EndOnLostXConnection).
void PrepareWindow();

// The wait for the events of the whole run, made once after the first
// game started; start is PrepareProcess's result and screen OpenScreen's.
EventWait StartEventWait(const StartMask& start, const SDL_Surface* screen);

// Takes the next event into event, sleeping until there is one without
// waking while nothing happens: 1 when one was delivered, 0 when waiting
// failed, with the reason in SDL_GetError. Pointer positions come in
// game pixels.
int WaitForEvent(const EventWait& wait, SDL_Event& event);

// Updates the whole screen as one picture of several shown back to back
// (the fade's passes, the code reveal's pegs), and sees that the player
// gets to see it before the next. Returns false, having shown nothing,
// once the display is gone: the caller then shows no more, and the next
// wait for events reports the loss.
bool ShowPass(SDL_Surface* screen);

// A new surface in the screen's format holding picture's pixels, with a
// per-pixel alpha channel for ToDisplayFormatAlpha; picture is freed.
// When the conversion fails, picture itself, unchanged. The caller owns
// the result. Needs the video mode set. A blit between surfaces of the
// screen's format takes SDL's fast path; a picture as IMG_Load returns it
// is blended channel by channel at every blit.
SDL_Surface* ToDisplayFormat(SDL_Surface* picture);
SDL_Surface* ToDisplayFormatAlpha(SDL_Surface* picture);

// Room for the tag OpenCatalog returns ("pt-BR"), with its zero.
inline constexpr int kCatalogLanguageRoom = 16;

// Once, after the first game is on the screen: opens the catalog of the
// game's texts in the player's language and returns that language's BCP
// 47 tag ("de", "pt-BR"), "en" when there is none; a static string. The
// desktop takes the language as gettext does (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) from the catalogs in folder (<folder>/de/
// LC_MESSAGES/zorvik.mo); a locale that the machine has not generated
// is English. The page takes the catalog it loaded before the game
// started, for the language it chose (folder means nothing there).
const char* OpenCatalog(const char* folder);

// Between OpenCatalog and CloseCatalog: the open catalog's translation,
// at count, of the message whose gettext key is key (its context, EOT,
// its English text), with english_plural the English for counts other
// than one (null for a message said without a count); null when the
// catalog holds none. The text, UTF-8, lives as long as the process.
const char* CatalogText(const char* key, const char* english_plural, int count);

// Once the texts are read: what the system itself says in the console's
// lines (the desktop's strerror and dlerror) stays in English.
void CloseCatalog();

// Once, after the window is up: the voice the game's sentences are said
// through, owned by the caller until CloseVoice. The desktop, with speak
// (--speak), loads speech-dispatcher's client library and connects to the
// service; when that fails it writes one line on standard error ("Speech
// is not available: <reason>; playing on without it.") and returns a
// voice that says nothing. Without speak it loads and connects to
// nothing. language is the sentences' BCP 47 tag ("en", "de", "pt-BR"),
// which the desktop tells the service so that its voice speaks them. The
// page's voice is always its live region; speak and language mean
// nothing there (the page's document carries the language).
Voice OpenVoice(bool speak, const char* language);

// Says sentence (zero-terminated, one line of UTF-8; empty: nothing) at
// once, cutting off the one still being said. Never waits for the
// service, and never writes to standard output. The desktop speaks it
// with text priority; when the service has gone away or fails, it writes
// the one line of OpenVoice on standard error, and says nothing more for
// the rest of the run. The page appends it to its live region (role log,
// polite), which keeps the last hundred sentences.
void Say(Voice& voice, const char* sentence);

// Closes the voice's connection, if it has one; it then says nothing.
void CloseVoice(Voice& voice);

// Keeps text (zero-terminated, ASCII: the game as the game's encoding
// wrote it) where ReadKeptGame finds it at the next start of the
// program, in place of what was kept before. The desktop keeps nothing:
// every start of the program is a new game. The page writes it at once
// to the browser's localStorage, under a key of the page's own path, so
// that two pages of one origin keep a game each; where storage throws,
// it writes one warning line on the console (once a run) and plays on.
void KeepGame(const char* text);

// Copies what KeepGame kept into buffer (capacity bytes), zero-terminated,
// and returns its length in bytes: 0 when nothing is kept, it cannot be
// read, or it is not ASCII or is longer than capacity - 1 bytes. Never
// trusts it: the caller decodes it. The desktop always returns 0.
int ReadKeptGame(char* buffer, int capacity);

// Last thing in main, with the status it returns: the desktop returns it
// as it is; the page shows the player that the game has ended and offers
// to play again.
int EndRun(int status);

#endif
