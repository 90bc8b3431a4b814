#include "event_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

sigset_t QuitSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// SDL's event connection, or null when its video driver has none.
Display* SdlConnection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    // Classic SDL draws over a second connection (gfxdisplay); input
    // arrives on this one.
    return info.info.x11.display;
}

// Whether an event waits in Xlib's queue, read off the socket while SDL
// was drawing or waiting for a reply, or readable without blocking. The
// flush comes first because a write that fills the socket makes Xlib read
// events to avoid a deadlock, and those would sit unseen in its queue.
bool XlibHasEvents(Display* display) { return XEventsQueued(display, QueuedAfterFlush) > 0; }

constexpr char kLostConnectionLine[] = "Lost the connection to the X server, quitting.\n";

// Xlib's I/O error handler: it must not return, as Xlib would then exit.
// Xlib calls it on the thread that used the connection, the game's own,
// never from a signal handler, so the lines the game wrote so far can be
// flushed; nothing else of the exit handlers' work is done.
int EndOnLostConnection(Display*) {
    std::fflush(stdout);
    const ssize_t ignored =
        write(STDERR_FILENO, kLostConnectionLine, sizeof kLostConnectionLine - 1);
    static_cast<void>(ignored);
    _exit(1);
}

constexpr short kHungUp = POLLERR | POLLHUP | POLLNVAL;

// After the queue runs dry, SDL is asked again this often, this many
// times, before the sleep without end. The compatibility library over
// SDL 2 does not show a partial update (the menu strip) when it is made:
// a later look for events shows it, and in a quick run of updates not
// the last one, the screen having been shown a moment before. Without these looks the
// window would keep showing the menu as it was one pointer motion
// before; with them it is shown within SDL_WaitEvent's own 10 ms pace.
constexpr timespec kTrailingLookInterval{0, 10 * 1000 * 1000};
constexpr int kTrailingLooks = 5;

}  // namespace

sigset_t BlockQuitSignals() {
    const sigset_t signals = QuitSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    return before;
}

void EndOnLostXConnection() {
    if (SdlConnection() != nullptr) {
        XSetIOErrorHandler(EndOnLostConnection);
    }
}

EventWait StartEventWait(const sigset_t& start_mask) {
    EventWait wait{SdlConnection(), start_mask};
    if (wait.display == nullptr) {
        pthread_sigmask(SIG_SETMASK, &start_mask, nullptr);
    }
    return wait;
}

int WaitForEvent(const EventWait& wait, SDL_Event& event) {
    if (wait.display == nullptr) {
        return SDL_WaitEvent(&event);
    }
    bool hung_up = false;
    int trailing_looks = kTrailingLooks;
    for (;;) {
        // Each look makes SDL read everything the connection holds and,
        // under SDL 2, turn a caught signal into its quit event.
        if (SDL_PollEvent(&event) == 1) {
            return 1;
        }
        if (hung_up) {
            SDL_SetError("the X server closed the connection");
            return 0;
        }
        if (XlibHasEvents(wait.display)) {
            continue;
        }
        pollfd connection{ConnectionNumber(wait.display), POLLIN, 0};
        const timespec* timeout = trailing_looks > 0 ? &kTrailingLookInterval : nullptr;
        // Signals are caught only in here: one that came since the last
        // look is pending, and ends the sleep at once.
        const int ready = ppoll(&connection, 1, timeout, &wait.waiting_mask);
        if (ready < 0 && errno != EINTR) {
            SDL_SetError("ppoll on the X connection: %s", std::strerror(errno));
            return 0;
        }
        if (ready == 0) {
            --trailing_looks;
        }
        hung_up = ready > 0 && (connection.revents & kHungUp) != 0;
    }
}
