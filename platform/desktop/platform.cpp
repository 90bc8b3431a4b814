#include "platform.h"

#include "event_wait.h"
#include "loaded_libraries.h"

StartMask PrepareProcess() {
    // Before SDL starts, so that every thread SDL or a graphics library
    // starts inherits the mask and only the event wait ever catches the
    // signals.
    return BlockQuitSignals();
}

void PrepareWindow() {
    KeepLoadedLibrariesMapped();
    EndOnLostXConnection();
}

bool ShowPass(SDL_Surface* screen) {
    // Passes come back to back with no look for events between them,
    // which would notice a compositor gone meanwhile; showing a picture on
    // a lost connection can crash the graphics library.
    if (WaylandConnectionLost()) {
        return false;
    }
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    return true;
}

int EndRun(int status) { return status; }
