#include "event_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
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

// SDL 2's SDL_SysWMinfo, as SDL 2.0.6 and every later release lay it
// out: the version the caller was built for, the video driver, and a
// union of each driver's records, padded to 64 bytes. Asked as 2.0.6,
// SDL writes no more of the Wayland record than these fields.
struct Sdl2Version {
    Uint8 major;
    Uint8 minor;
    Uint8 patch;
};
struct Sdl2WindowInfo {
    Sdl2Version version;
    int subsystem;
    union {
        struct {
            wl_display* display;
            void* surface;
            void* shell_surface;
        } wayland;
        Uint8 padding[64];
    } info;
};
constexpr Sdl2Version kSdl2InfoVersion{2, 0, 6};
constexpr int kSdl2SysWmWayland = 6;  // SDL_SYSWM_WAYLAND in SDL 2's numbering

// The compatibility library's export that gives the SDL 2 window under
// the 1.2 screen; classic SDL has none.
constexpr const char* kCompatWindowCall = "SDL12COMPAT_GetWindow";
// The sonames the compatibility library and SDL 2 load, and which the
// wait only ever looks up among the libraries already loaded.
constexpr const char* kSdl2Library = "libSDL2-2.0.so.0";
constexpr const char* kWaylandLibrary = "libwayland-client.so.0";

// A library already loaded, or null; never loads one.
void* LoadedLibrary(const char* soname) { return dlopen(soname, RTLD_LAZY | RTLD_NOLOAD); }

template <typename Function>
bool Find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

// SDL 2's connection to the compositor when it is a Wayland client under
// the compatibility library, or null.
wl_display* Sdl2WaylandConnection() {
    void* (*compat_window)() = nullptr;
    if (!Find(RTLD_DEFAULT, kCompatWindowCall, compat_window) || compat_window() == nullptr) {
        return nullptr;
    }
    void* sdl2 = LoadedLibrary(kSdl2Library);
    if (sdl2 == nullptr) {
        return nullptr;
    }
    SDL_bool (*window_info)(void*, Sdl2WindowInfo*) = nullptr;
    Sdl2WindowInfo info{};
    info.version = kSdl2InfoVersion;
    const bool found = Find(sdl2, "SDL_GetWindowWMInfo", window_info) &&
                       window_info(compat_window(), &info) == SDL_TRUE &&
                       info.subsystem == kSdl2SysWmWayland;
    dlclose(sdl2);
    return found ? info.info.wayland.display : nullptr;
}

// libwayland-client's calls, from the copy SDL 2 has loaded. The handle
// stays open, so the calls stay valid for as long as the wait is used.
bool FindWaylandCalls(WaylandCalls& calls) {
    void* library = LoadedLibrary(kWaylandLibrary);
    return library != nullptr && Find(library, "wl_display_prepare_read", calls.prepare_read) &&
           Find(library, "wl_display_flush", calls.flush) &&
           Find(library, "wl_display_read_events", calls.read_events) &&
           Find(library, "wl_display_cancel_read", calls.cancel_read) &&
           Find(library, "wl_display_get_fd", calls.get_fd) &&
           Find(library, "wl_display_get_error", calls.get_error);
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

int OpenQuitSignals() {
    const sigset_t signals = QuitSignals();
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

void EndOnLostXConnection() {
    if (SdlConnection() != nullptr) {
        XSetIOErrorHandler(EndOnLostConnection);
    }
}

bool WaylandConnectionLost() {
    wl_display* display = Sdl2WaylandConnection();
    WaylandCalls calls{};
    if (display == nullptr || !FindWaylandCalls(calls)) {
        return false;
    }
    if (calls.get_error(display) != 0) {
        return true;
    }
    pollfd connection{calls.get_fd(display), POLLIN, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & kHungUp) != 0;
}

EventWait StartConnectionWait(const sigset_t& start_mask) {
    EventWait wait{SdlConnection(), nullptr, {}, -1};
    if (wait.display == nullptr) {
        wl_display* wayland = Sdl2WaylandConnection();
        if (wayland != nullptr && FindWaylandCalls(wait.calls)) {
            wait.wayland = wayland;
        }
    }
    if (wait.display != nullptr || wait.wayland != nullptr) {
        wait.quit_signals = OpenQuitSignals();
    }
    if (wait.quit_signals < 0) {
        wait = EventWait{nullptr, nullptr, {}, -1};
        pthread_sigmask(SIG_SETMASK, &start_mask, nullptr);
    }
    return wait;
}

namespace {

const timespec* SleepTimeout(int trailing_looks) {
    return trailing_looks > 0 ? &kTrailingLookInterval : nullptr;
}

// What one sleep came to: ppoll's result and errno, and whether a quit
// signal was taken from its descriptor.
struct Slept {
    int ready;
    int error;
    bool quit;
};

// Sleeps until the connection is ready as connection.events asks (its
// revents then set), a quit signal is pending, another signal is caught
// or the trailing look is due. A pending quit signal is taken, so that
// the next sleep does not see it again.
Slept SleepOn(pollfd& connection, int quit_signals, int trailing_looks) {
    std::array<pollfd, 2> watched{connection, pollfd{quit_signals, POLLIN, 0}};
    const int ready = ppoll(watched.data(), watched.size(), SleepTimeout(trailing_looks), nullptr);
    const int error = errno;
    connection.revents = watched[0].revents;
    bool quit = false;
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
        signalfd_siginfo taken;
        quit = read(quit_signals, &taken, sizeof taken) == sizeof taken;
    }
    return {ready, error, quit};
}

void SetQuitEvent(SDL_Event& event) {
    event = SDL_Event{};
    event.type = SDL_QUIT;
}

// The trailing looks and the connection's state after one ppoll on it that
// returned ready, errno then being poll_error. False when the sleep itself
// failed, with the reason in SDL_GetError; a signal caught is no failure.
bool AfterSleep(int ready, int poll_error, const pollfd& connection, const char* server,
                int& trailing_looks, bool& hung_up) {
    if (ready < 0 && poll_error != EINTR) {
        SDL_SetError("ppoll on the %s connection: %s", server, std::strerror(poll_error));
        return false;
    }
    if (ready == 0) {
        --trailing_looks;
    }
    hung_up = ready > 0 && (connection.revents & kHungUp) != 0;
    return true;
}

int WaitOnX(const EventWait& wait, SDL_Event& event) {
    bool hung_up = false;
    int trailing_looks = kTrailingLooks;
    for (;;) {
        // Each look makes SDL read everything the connection holds.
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
        const Slept slept = SleepOn(connection, wait.quit_signals, trailing_looks);
        if (slept.quit) {
            SetQuitEvent(event);
            return 1;
        }
        if (!AfterSleep(slept.ready, slept.error, connection, "X", trailing_looks, hung_up)) {
            return 0;
        }
    }
}

// SDL 2 reads the connection itself in each look (prepare, poll without
// waiting, read or cancel, then dispatch its default queue), on this same
// thread; the sleep follows the same rules, so a read by anyone else
// (the graphics library's threads among them) neither blocks it nor is
// blocked by it. Key repeats, which SDL 2 makes up by a timer on Wayland,
// are not waited for: the 1.2 API leaves them off, and the game never
// turns them on.
int WaitOnWayland(const EventWait& wait, SDL_Event& event) {
    const WaylandCalls& calls = wait.calls;
    wl_display* display = wait.wayland;
    bool hung_up = false;
    int trailing_looks = kTrailingLooks;
    for (;;) {
        if (SDL_PollEvent(&event) == 1) {
            return 1;
        }
        if (hung_up) {
            SDL_SetError("the Wayland compositor closed the connection");
            return 0;
        }
        // Once the connection has failed, libwayland reads nothing more
        // and SDL dispatches nothing more: one last look, then the error.
        if (calls.get_error(display) != 0) {
            hung_up = true;
            continue;
        }
        // Fails while the default queue holds events already read and not
        // yet dispatched: the next look dispatches them.
        if (calls.prepare_read(display) != 0) {
            continue;
        }
        pollfd connection{calls.get_fd(display), POLLIN, 0};
        if (calls.flush(display) < 0) {
            if (errno != EAGAIN) {
                calls.cancel_read(display);
                hung_up = true;
                continue;
            }
            // The socket is full: wake too when it takes the rest.
            connection.events |= POLLOUT;
        }
        const Slept slept = SleepOn(connection, wait.quit_signals, trailing_looks);
        if (slept.ready > 0 && (connection.revents & POLLIN) != 0) {
            // Into libwayland's queues only; on failure the connection's
            // error is set, which the next round sees.
            calls.read_events(display);
        } else {
            calls.cancel_read(display);
        }
        if (slept.quit) {
            SetQuitEvent(event);
            return 1;
        }
        if (!AfterSleep(slept.ready, slept.error, connection, "Wayland", trailing_looks, hung_up)) {
            return 0;
        }
    }
}

int WaitForAnyEvent(const EventWait& wait, SDL_Event& event) {
    if (wait.display != nullptr) {
        return WaitOnX(wait, event);
    }
    if (wait.wayland != nullptr) {
        return WaitOnWayland(wait, event);
    }
    return SDL_WaitEvent(&event);
}

}  // namespace

void ToGamePixels(SDL_Event& event, int scale) {
    if (event.type == SDL_MOUSEMOTION) {
        event.motion.x /= scale;
        event.motion.y /= scale;
        event.motion.xrel /= scale;
        event.motion.yrel /= scale;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        event.button.x /= scale;
        event.button.y /= scale;
    }
}

int WaitForEvent(const EventWait& wait, SDL_Event& event) {
    const int delivered = WaitForAnyEvent(wait, event);
    if (delivered == 1 && wait.pointer_scale > 1) {
        ToGamePixels(event, wait.pointer_scale);
    }
    return delivered;
}
