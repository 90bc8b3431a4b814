// Which SDL 1.2 implementation a test run must be on, so that a run meant
// for one library cannot pass on another by a silent fallback. Classic
// SDL is 1.2.15 at most; sdl12-compat, SDL 1.2 built on SDL 2, numbers its
// releases 1.2.50 and up. Under sdl12-compat the SDL 2 may itself be
// sdl2-compat, SDL 2 built on SDL 3, as Debian testing and other
// distributions ship it: SDL 3 is then loaded too. In a web page the game
// runs on Emscripten's own SDL 1.2, over the page's canvas.
#ifndef ZORVIK_TESTS_EXPECTED_SDL_H
#define ZORVIK_TESTS_EXPECTED_SDL_H

#include <cstdlib>
#include <string>

enum class SdlLibrary { kClassic, kCompat, kCompatOnSdl3, kEmscripten, kUnknown };

inline constexpr int kFirstCompatPatchLevel = 50;

constexpr bool IsCompatPatchLevel(int patch_level) { return patch_level >= kFirstCompatPatchLevel; }

// Which SDL sdl12-compat runs on in a process, from the text of its
// /proc/PID/maps: sdl2-compat brings SDL 3 in beneath it.
inline SdlLibrary CompatBeneath(const std::string& maps) {
    return maps.find("/libSDL3.so") != std::string::npos ? SdlLibrary::kCompatOnSdl3
                                                         : SdlLibrary::kCompat;
}

inline const char* LibraryName(SdlLibrary library) {
    switch (library) {
        case SdlLibrary::kClassic:
            return "classic SDL 1.2";
        case SdlLibrary::kCompat:
            return "sdl12-compat on SDL 2";
        case SdlLibrary::kCompatOnSdl3:
            return "sdl12-compat on sdl2-compat on SDL 3";
        case SdlLibrary::kEmscripten:
            return "Emscripten's SDL 1.2 in a web page";
        case SdlLibrary::kUnknown:
            break;
    }
    return "no SDL 1.2 known";
}

// What a run accepts: one library, or with any_sdl_beneath, sdl12-compat
// on either SDL.
struct ExpectedSdl {
    SdlLibrary library;
    bool any_sdl_beneath;
};

constexpr bool Accepts(const ExpectedSdl& expected, SdlLibrary loaded) {
    if (expected.any_sdl_beneath) {
        return loaded == SdlLibrary::kCompat || loaded == SdlLibrary::kCompatOnSdl3;
    }
    return loaded == expected.library && loaded != SdlLibrary::kUnknown;
}

inline std::string ExpectationName(const ExpectedSdl& expected) {
    return expected.any_sdl_beneath ? "sdl12-compat on SDL 2 or 3" : LibraryName(expected.library);
}

// The environment's ZORVIK_EXPECT_SDL: "classic", "sdl12-compat" (on a
// real SDL 2), "sdl12-compat-sdl3" or "emscripten", as the test script
// sets for each run; any other value expects nothing known, so the check fails.
// Unset, the library the build was configured against
// (ZORVIK_BUILT_SDL_PATCH, from pkg-config), with sdl12-compat on
// whichever SDL the system has beneath it.
inline ExpectedSdl ReadExpectedSdl() {
    const char* named = std::getenv("ZORVIK_EXPECT_SDL");
    if (named == nullptr) {
        return IsCompatPatchLevel(ZORVIK_BUILT_SDL_PATCH)
                   ? ExpectedSdl{SdlLibrary::kCompat, true}
                   : ExpectedSdl{SdlLibrary::kClassic, false};
    }
    const std::string name = named;
    const SdlLibrary library = name == "classic"             ? SdlLibrary::kClassic
                               : name == "sdl12-compat"      ? SdlLibrary::kCompat
                               : name == "sdl12-compat-sdl3" ? SdlLibrary::kCompatOnSdl3
                               : name == "emscripten"        ? SdlLibrary::kEmscripten
                                                             : SdlLibrary::kUnknown;
    return {library, false};
}

#endif
