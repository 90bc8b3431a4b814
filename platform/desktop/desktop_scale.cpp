/*
 * Turns what an X server or a Wayland compositor says about pixel density into one whole factor
 * between 1 and largest. DesktopScale picks the route by driver name: the X route passes the
 * server's resource text through ScaleFromXResources to ScaleFromDpi, while the Wayland route
 * gathers scales in an Outputs that listener callbacks fill during two round trips. Each route
 * opens its own connection and closes it before returning, and a failed connection, like a missing
 * or unreadable value, gives 1.
 */
#include "desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The resolution of a screen at scale 1, in dots per inch.
constexpr double kDpiAtScaleOne = 96.0;

// wl_output gives its scale from version 2 on.
constexpr uint32_t kOutputVersionWithScale = 2;

// More outputs than any desk holds; any beyond are not asked.
constexpr int kMostOutputs = 16;

int XServerScale(int largest) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    // The resource string belongs to the display, so it is parsed before the connection closes.
    const int scale = ScaleFromXResources(XResourceManagerString(display), largest);
    XCloseDisplay(display);
    return scale;
}

// The outputs a compositor announced, and the largest scale they gave.
struct Outputs {
    std::array<wl_output*, kMostOutputs> bound{};
    int count = 0;
    int largest_scale = 1;
};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t) {}
void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnDone(void*, wl_output*) {}
void OnText(void*, wl_output*, const char*) {}
void OnScale(void* data, wl_output*, int32_t factor) {
    Outputs& outputs = *static_cast<Outputs*>(data);
    // Starting from 1 and only growing, the result does not depend on the order of the outputs:
    // scales 1, 3 and 2 leave 3.
    outputs.largest_scale = std::max(outputs.largest_scale, static_cast<int>(factor));
}

// Bound at version 2, the output never sends its name and description.
const wl_output_listener kOutputListener = {.geometry = OnGeometry,
                                            .mode = OnMode,
                                            .done = OnDone,
                                            .scale = OnScale,
                                            .name = OnText,
                                            .description = OnText};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    Outputs& outputs = *static_cast<Outputs*>(data);
    // The count is checked before binding, so the index below stays within 0 to 15 and each bound
    // proxy has a slot from which it is destroyed later.
    if (std::strcmp(interface, wl_output_interface.name) != 0 ||
        version < kOutputVersionWithScale || outputs.count == kMostOutputs) {
        return;
    }
    auto* output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, kOutputVersionWithScale));
    outputs.bound[outputs.count++] = output;
    wl_output_add_listener(output, &kOutputListener, &outputs);
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {.global = OnGlobal,
                                                .global_remove = OnGlobalRemove};

int CompositorScale(int largest) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return 1;
    }
    Outputs outputs;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &outputs);
    // The first round trip brings the outputs, the second their scales.
    const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    // The proxies go before the connection they belong to, whether or not the round trips
    // succeeded.
    for (int index = 0; index < outputs.count; ++index) {
        wl_output_destroy(outputs.bound[index]);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered ? std::clamp(outputs.largest_scale, 1, largest) : 1;
}

}  // namespace

int ScaleFromDpi(double dots_per_inch, int largest) {
    const double whole = std::floor(dots_per_inch / kDpiAtScaleOne);
    if (!(whole >= 1.0)) {  // also NaN
        return 1;
    }
    // Compared as doubles before the cast, since converting a value beyond int's range is
    // undefined; with largest 3, 240 dpi gives 2 and 480 dpi gives 3 rather than 5.
    return whole >= largest ? largest : static_cast<int>(whole);
}

int ScaleFromXResources(const char* resources, int largest) {
    if (resources == nullptr) {
        return 1;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    int scale = 1;
    if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
        value.addr != nullptr) {
        char* end = nullptr;
        const double dpi = std::strtod(value.addr, &end);
        // strtod leaves end at the start when it finds no number; the text lies in the database,
        // so it is read before that is destroyed.
        scale = end == value.addr ? 1 : ScaleFromDpi(dpi, largest);
    }
    XrmDestroyDatabase(database);
    return scale;
}

int DesktopScale(const char* driver, int largest) {
    if (std::strcmp(driver, "x11") == 0) {
        return XServerScale(largest);
    }
    if (std::strcmp(driver, "wayland") == 0) {
        return CompositorScale(largest);
    }
    return 1;
}
