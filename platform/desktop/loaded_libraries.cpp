#include "loaded_libraries.h"

#include <dlfcn.h>
#include <link.h>

void KeepLoadedLibrariesMapped() {
    void* program = dlopen(nullptr, RTLD_LAZY);
    link_map* library = nullptr;
    if (program == nullptr || dlinfo(program, RTLD_DI_LINKMAP, &library) != 0) {
        return;
    }
    // The program itself comes first and has no file name; RTLD_NOLOAD
    // only finds a library already loaded and adds the flag to it.
    for (; library != nullptr; library = library->l_next) {
        if (library->l_name != nullptr && library->l_name[0] != '\0') {
            void* pinned = dlopen(library->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            if (pinned != nullptr) {
                dlclose(pinned);
            }
        }
    }
    dlclose(program);
}
