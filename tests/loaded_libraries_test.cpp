// Libraries loaded before the pin stay mapped after their last dlclose;
// one loaded after it goes as usual.
#include "loaded_libraries.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Two small libraries of the C library's own, which nothing in the test
// program loads by itself.
constexpr const char* kLoadedBefore = "libutil.so.1";
constexpr const char* kLoadedAfter = "libanl.so.1";

bool IsLoaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

TEST(LoadedLibrariesTest, OnlyThoseLoadedBeforeThePinOutliveTheirDlclose) {
    ASSERT_FALSE(IsLoaded(kLoadedBefore));
    ASSERT_FALSE(IsLoaded(kLoadedAfter));
    void* before = dlopen(kLoadedBefore, RTLD_NOW);
    ASSERT_NE(before, nullptr) << dlerror();

    KeepLoadedLibrariesMapped();

    void* after = dlopen(kLoadedAfter, RTLD_NOW);
    ASSERT_NE(after, nullptr) << dlerror();
    dlclose(before);
    dlclose(after);
    EXPECT_TRUE(IsLoaded(kLoadedBefore));
    EXPECT_FALSE(IsLoaded(kLoadedAfter));
}

}  // namespace
