// libzorvik_update_probe.so, preloaded (LD_PRELOAD) into a program by
// process_probe: after each whole-screen SDL_UpdateRect (x, y, width and
// height all 0) has returned, it writes the CLOCK_MONOTONIC time in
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

}  // namespace

extern "C" void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static const auto real =
        reinterpret_cast<UpdateRectFunction>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    static int descriptor = ProbeDescriptor();
    real(screen, x, y, w, h);
    if (descriptor >= 0 && x == 0 && y == 0 && w == 0 && h == 0 && !Report(descriptor)) {
        descriptor = -1;  // the reader is gone: stop reporting
    }
}
