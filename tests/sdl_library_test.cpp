// The unit tests run on the SDL 1.2 implementation the run expects.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "expected_sdl.h"

namespace {

std::string OwnMaps() {
    std::ifstream file("/proc/self/maps");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(SdlLibrary, TestsRunOnTheExpectedImplementation) {
    // sdl12-compat loads its SDL 2 (and that its SDL 3) only here.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const SDL_version* linked = SDL_Linked_Version();
    const SdlLibrary library =
        IsCompatPatchLevel(linked->patch) ? CompatBeneath(OwnMaps()) : SdlLibrary::kClassic;
    SDL_Quit();
    const ExpectedSdl expected = ReadExpectedSdl();
    EXPECT_TRUE(Accepts(expected, library))
        << "linked " << int{linked->major} << "." << int{linked->minor} << "." << int{linked->patch}
        << " is " << LibraryName(library) << ", the run expects " << ExpectationName(expected);
}

}  // namespace
