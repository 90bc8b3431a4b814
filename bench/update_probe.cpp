// libzorvik_update_probe.so, preloaded (LD_PRELOAD) into a program by
// process_probe: after each whole-screen SDL_UpdateRect (x, y, width and
// height all 0), and each SDL_UpdateRects the program calls itself, has
// returned, it writes the CLOCK_MONOTONIC time in
// nanoseconds, as one 8-byte integer, to the file descriptor named by the
// environment variable ZORVIK_PROBE_FD. SDL's X11 update returns once the
// X server has taken the pixels (it syncs), so the time of the last fade
// pass is when the board is fully on screen. Without the variable, or
// once a write to the descriptor fails, it only forwards the call.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

using UpdateRectFunction = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
using UpdateRectsFunction = void (*)(SDL_Surface*, int, SDL_Rect*);

int ProbeDescriptor() {
    const char* value = std::getenv("ZORVIK_PROBE_FD");
    return value == nullptr ? -1 : std::atoi(value);
}

// Whether the time went out whole.
bool Report(int descriptor) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t nanoseconds = std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    return write(descriptor, &nanoseconds, sizeof nanoseconds) == sizeof nanoseconds;
}

int descriptor = ProbeDescriptor();

// Set while SDL_UpdateRect runs, which passes its rectangle on to
// SDL_UpdateRects: that call is not one of the program's own.
thread_local bool inside_update_rect = false;

void ReportOnce() {
    if (descriptor >= 0 && !Report(descriptor)) {
        descriptor = -1;  // the reader is gone: stop reporting
    }
}

}  // namespace

extern "C" void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static const auto real =
        reinterpret_cast<UpdateRectFunction>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    inside_update_rect = true;
    real(screen, x, y, w, h);
    inside_update_rect = false;
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        ReportOnce();
    }
}

// The game at a scale of its own answers a whole-screen update with one
// SDL_UpdateRects of the part that changed (or of none).
extern "C" void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    static const auto real =
        reinterpret_cast<UpdateRectsFunction>(dlsym(RTLD_NEXT, "SDL_UpdateRects"));
    real(screen, count, rects);
    if (!inside_update_rect) {
        ReportOnce();
    }
}
