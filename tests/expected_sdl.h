// Which SDL 1.2 implementation a test run must be on, so that a run meant
// for one library cannot pass on the other by a silent fallback. Classic
// SDL is 1.2.15 at most; sdl12-compat, SDL 1.2 built on SDL 2, numbers its
// releases 1.2.50 and up.
#ifndef ZORVIK_TESTS_EXPECTED_SDL_H
#define ZORVIK_TESTS_EXPECTED_SDL_H

#include <cstdlib>
#include <string>

enum class SdlLibrary { kClassic, kCompat, kUnknown };

inline constexpr int kFirstCompatPatchLevel = 50;

constexpr SdlLibrary LibraryOfPatchLevel(int patch_level) {
    return patch_level >= kFirstCompatPatchLevel ? SdlLibrary::kCompat : SdlLibrary::kClassic;
}

inline const char* LibraryName(SdlLibrary library) {
    switch (library) {
        case SdlLibrary::kClassic:
            return "classic SDL 1.2";
        case SdlLibrary::kCompat:
            return "sdl12-compat";
        case SdlLibrary::kUnknown:
            break;
    }
    return "no SDL 1.2 known";
}

// The library the build was configured against (ZORVIK_BUILT_SDL_PATCH,
// from pkg-config), unless the environment's ZORVIK_EXPECT_SDL says
// "classic" or "sdl12-compat", as the run against the replacement library
// does; any other value expects nothing known, so the check fails.
inline SdlLibrary ExpectedSdl() {
    const char* named = std::getenv("ZORVIK_EXPECT_SDL");
    if (named == nullptr) {
        return LibraryOfPatchLevel(ZORVIK_BUILT_SDL_PATCH);
    }
    const std::string name = named;
    return name == "classic"        ? SdlLibrary::kClassic
           : name == "sdl12-compat" ? SdlLibrary::kCompat
                                    : SdlLibrary::kUnknown;
}

#endif
