#include "library_scaling.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// sdl12-compat's first version number.
constexpr Uint8 kFirstCompatPatch = 50;

constexpr const char* kSdl3Library = "libSDL3.so.0";

// Whether sdl12-compat runs over SDL 3 (through sdl2-compat), which each
// loads at start-up, before SDL_Init.
bool OverSdl3() {
    void* library = dlopen(kSdl3Library, RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    dlclose(library);
    return true;
}

// The player's own setting wins.
void SetUnlessSet(const char* name, const char* value) { setenv(name, value, 0); }

}  // namespace

bool LibraryScalesItself() { return SDL_Linked_Version()->patch >= kFirstCompatPatch; }

void AskLibraryToScale(int scale, const char* driver, int output_scale) {
    SetUnlessSet("SDL12COMPAT_SCALE_METHOD", "nearest");
    // SDL 2's Wayland windows are sized in the output's logical pixels,
    // which the library's high-DPI mode backs with the output's own
    // pixels; SDL 3 sizes them in device pixels and leaves the output's
    // scale out, so the window itself is made larger by the whole scale.
    const bool logical_window = std::strcmp(driver, "wayland") == 0 && !OverSdl3();
    if (logical_window) {
        SetUnlessSet("SDL12COMPAT_HIGHDPI", "1");
    }
    const double window_scaling =
        logical_window ? static_cast<double>(scale) / output_scale : scale;
    if (window_scaling != 1.0) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", window_scaling);
        SetUnlessSet("SDL12COMPAT_WINDOW_SCALING", text);
    }
}
