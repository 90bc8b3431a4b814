// The unit tests run on the SDL 1.2 implementation the run expects.
#include <SDL.h>
#include <gtest/gtest.h>

#include "expected_sdl.h"

namespace {

TEST(SdlLibrary, TestsRunOnTheExpectedImplementation) {
    const SDL_version* linked = SDL_Linked_Version();
    const SdlLibrary library = LibraryOfPatchLevel(linked->patch);
    EXPECT_EQ(library, ExpectedSdl())
        << "linked " << int{linked->major} << "." << int{linked->minor} << "." << int{linked->patch}
        << " is " << LibraryName(library) << ", the run expects " << LibraryName(ExpectedSdl());
}

}  // namespace
