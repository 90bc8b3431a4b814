// The program's vsnprintf on the page: musl's printf for integers, strings
// and characters alone (vsniprintf, which Emscripten's libc has beside
// the whole one), for a game that formats nothing else. The whole printf
// brings its floating-point formatting (4 KB of the page's WebAssembly).
// The link (-Wl,--wrap=vsnprintf, platform/web/CMakeLists.txt) sends
// every call of vsnprintf here.
#include <cstdarg>
#include <cstddef>
#include <cstring>

extern "C" int vsniprintf(char* buffer, std::size_t size, const char* format,
                          std::va_list arguments);

namespace {

// Whether format converts a floating-point number (%a, %e, %f or %g, in
// either case), which vsniprintf cannot.
bool FormatsFloatingPoint(const char* format) {
    for (const char* at = std::strchr(format, '%'); at != nullptr; at = std::strchr(at, '%')) {
        ++at;
        at += std::strspn(at, "-+ #0123456789.*hljztL");  // flags, width, precision, length
        if (*at == '\0') {
            return false;
        }
        if (std::strchr("aAeEfFgG", *at) != nullptr) {
            return true;
        }
        ++at;  // past the conversion, "%%" included
    }
    return false;
}

}  // namespace

// As vsnprintf; a format with a floating-point conversion writes nothing
// and returns -1, as a format vsnprintf cannot do does, rather than a
// sentence with a number left out.
extern "C" int __wrap_vsnprintf(char* buffer, std::size_t size, const char* format,
                                std::va_list arguments) {
    if (FormatsFloatingPoint(format)) {
        if (size > 0) {
            buffer[0] = '\0';
        }
        return -1;
    }
    return vsniprintf(buffer, size, format, arguments);
}
