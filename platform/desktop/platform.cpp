#include "platform.h"

#include <cstring>

#include "desktop_scale.h"
#include "event_wait.h"
#include "library_scaling.h"
#include "loaded_libraries.h"
#include "scaled_screen.h"

namespace {

// Longer than any driver name SDL gives ("x11", "wayland", "dummy").
constexpr int kDriverNameSize = 32;

}  // namespace

StartMask PrepareProcess() {
    // Before SDL starts, so that every thread SDL or a graphics library
    // starts inherits the mask and only the event wait ever catches the
    // signals.
    return BlockQuitSignals();
}

SDL_Surface* OpenScreen(const ScreenRequest& request) {
    char driver[kDriverNameSize] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) {
        driver[0] = '\0';
    }
    // Asked of the server only when needed: a Wayland output's scale also
    // sizes the library's window under a --scale of the player's.
    const bool wayland = std::strcmp(driver, "wayland") == 0;
    const int desktop_scale =
        request.scale == 0 || wayland ? DesktopScale(driver, request.largest_scale) : 1;
    const int scale = request.scale != 0 ? request.scale : desktop_scale;
    if (scale == 1) {
        return SDL_SetVideoMode(request.width, request.height, request.bits_per_pixel,
                                request.flags);
    }
    if (LibraryScalesItself()) {
        // The library takes its scaling method when video starts, which
        // had to come first to name the driver.
        AskLibraryToScale(scale, driver, desktop_scale);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
            return nullptr;
        }
        return SDL_SetVideoMode(request.width, request.height, request.bits_per_pixel,
                                request.flags);
    }
    return OpenScaledScreen(request.width, request.height, request.bits_per_pixel, request.flags,
                            scale);
}

void ShowArea(SDL_Surface* screen, Sint32 x, Sint32 y, Sint32 w, Sint32 h) {
    ShowScaledArea(screen, x, y, w, h);
}

void ReadPointer(const SDL_Surface* screen, int& x, int& y) {
    SDL_GetMouseState(&x, &y);
    const int scale = ScreenScale(screen);
    x /= scale;
    y /= scale;
}

void PrepareWindow() {
    KeepLoadedLibrariesMapped();
    EndOnLostXConnection();
}

EventWait StartEventWait(const StartMask& start, const SDL_Surface* screen) {
    EventWait wait = StartConnectionWait(start);
    wait.pointer_scale = ScreenScale(screen);
    return wait;
}

bool ShowPass(SDL_Surface* screen) {
    // Passes come back to back with no look for events between them,
    // which would notice a compositor gone meanwhile; showing a picture on
    // a lost connection can crash the graphics library.
    if (WaylandConnectionLost()) {
        return false;
    }
    ShowArea(screen, 0, 0, 0, 0);
    return true;
}

int EndRun(int status) { return status; }

void KeepGame(const char*) {}

int ReadKeptGame(char* buffer, int capacity) {
    if (capacity > 0) {
        buffer[0] = '\0';
    }
    return 0;
}
