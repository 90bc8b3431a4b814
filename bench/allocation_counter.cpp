/*
 * Puts wrappers in place of the C library's allocation functions, all sharing one plain counter:
 * each adds one, then forwards the request to the internal allocator. The count rises before the
 * result is known, so failed requests count too. Calls to free are not counted.
 */
#include "allocation_counter.h"

#include <cerrno>
#include <cstddef>

// The C library's allocator under its internal names, which its public
// malloc family forwards to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {

// Constant-initialised, so no later initialiser wipes out the allocations counted before main.
long allocations = 0;

}  // namespace

long AllocationCount() { return allocations; }

extern "C" {

void* malloc(size_t size) {
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    // Counts every call, even one that resizes the block in place.
    ++allocations;
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    ++allocations;
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) {
        // The error is the return value here, and *result stays as it was.
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

void* valloc(size_t size) {
    ++allocations;
    return __libc_valloc(size);
}

void* pvalloc(size_t size) {
    ++allocations;
    return __libc_pvalloc(size);
}

}  // extern "C"
