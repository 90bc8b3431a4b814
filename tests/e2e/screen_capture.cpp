#include "screen_capture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

namespace e2e {

namespace {

constexpr int kTrueColourBitsPerPixel = 32;
constexpr auto kCapturePoll = std::chrono::milliseconds(10);

// The lowest bit of mask and the channel value that pixel holds there.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    return static_cast<std::uint8_t>((pixel & mask) >> shift);
}

std::string TextProperty(const Screen& screen, Atom property) {
    XTextProperty text{};
    if (XGetTextProperty(screen.display, screen.window, &text, property) == 0 ||
        text.value == nullptr) {
        return "";
    }
    std::string result(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return result;
}

}  // namespace

std::optional<Screen> OpenScreen(const std::string& display_name, Window window) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        return std::nullopt;
    }
    Screen screen{display, window, 0, 0, {}};
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes root_attributes{};
    if (XTranslateCoordinates(display, window, root, 0, 0, &screen.left, &screen.top, &child) ==
            0 ||
        XGetWindowAttributes(display, root, &root_attributes) == 0 ||
        root_attributes.visual->c_class != TrueColor) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    XImage* probe = XGetImage(display, root, 0, 0, 1, 1, AllPlanes, ZPixmap);
    const bool usable = probe != nullptr && probe->bits_per_pixel == kTrueColourBitsPerPixel;
    if (probe != nullptr) {
        screen.masks = {probe->red_mask, probe->green_mask, probe->blue_mask};
        XDestroyImage(probe);
    }
    if (!usable) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    return screen;
}

void CloseScreen(Screen& screen) {
    if (screen.display != nullptr) {
        XCloseDisplay(screen.display);
        screen.display = nullptr;
    }
}

Frame Capture(const Screen& screen) {
    Frame frame;
    frame.pixels.resize(kWindowSize * kWindowSize);
    XImage* image = XGetImage(screen.display, DefaultRootWindow(screen.display), screen.left,
                              screen.top, kWindowSize, kWindowSize, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return frame;
    }
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            frame.pixels[y * kWindowSize + x] = {Channel(pixel, screen.masks.red),
                                                 Channel(pixel, screen.masks.green),
                                                 Channel(pixel, screen.masks.blue)};
        }
    }
    XDestroyImage(image);
    return frame;
}

std::optional<Frame> WaitForFrame(const Screen& screen,
                                  const std::function<bool(const Frame&)>& shows,
                                  std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Frame frame = Capture(screen);
        if (shows(frame)) {
            return frame;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kCapturePoll);
    }
}

std::string WindowTitle(const Screen& screen) { return TextProperty(screen, XA_WM_NAME); }

std::string IconTitle(const Screen& screen) { return TextProperty(screen, XA_WM_ICON_NAME); }

Size WindowSize(const Screen& screen) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(screen.display, screen.window, &attributes);
    return {attributes.width, attributes.height};
}

bool SendCloseRequest(const Screen& screen) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = screen.window;
    event.xclient.message_type = XInternAtom(screen.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(screen.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(screen.display, screen.window, False, NoEventMask, &event);
    XFlush(screen.display);
    return sent != 0;
}

}  // namespace e2e
