/*
 * Reads the game window's pixels, titles and size and sends its close request, through an X
 * connection, a Wayland compositor or a web page. The pointers in Screen choose the way: a browser
 * or a compositor, when set, takes the place of the X display. One of the opening functions fills
 * the Screen; CloseScreen ends the X connection, while compositor and browser are borrowed and
 * must outlive it. Captures are rows of colours from the top, and Capture reduces a scaled one to
 * game pixels. Unreadable pixels come back black, not as an error, so WaitForFrame's predicate
 * judges them like any other frame.
 */
#include "screen_capture.h"

#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <thread>

#include "canvas_capture.h"
#include "process.h"
#include "reference.h"
#include "waits.h"

namespace e2e {

namespace {

constexpr int kTrueColourBitsPerPixel = 32;
constexpr auto kCapturePoll = std::chrono::milliseconds(10);
// What grim's pictures hold once decoded: 8 bits a channel.
constexpr PixelMasks kCompositorMasks{0xff0000, 0x00ff00, 0x0000ff};
// The canvas's pixels as CaptureCanvas hands them over, in the same
// layout: what the expected pictures are drawn in.
constexpr PixelMasks kCanvasMasks = kCompositorMasks;

// The window's pixels through grim, as the compositor composes them at
// the screen's scale (device pixels a side of each logical pixel), where
// sway shows the window now: it places a window anew when it floats it,
// a moment after it first maps. All black when grim fails or its picture
// is not side pixels square.
std::vector<Colour> CompositorPixels(const Screen& screen, int side) {
    const Compositor& compositor = *screen.compositor;
    const std::vector<Colour> black(side * side);
    const std::optional<CompositorWindow> window =
        WindowById(compositor, static_cast<long>(screen.window));
    if (!window) {
        return black;
    }
    // The region is in logical pixels, and grim multiplies it by the factor after -s: at scale 2
    // the picture is 2 * kWindowSize a side, which is the side CaptureScaled asks for.
    const std::string region = std::to_string(window->left) + "," + std::to_string(window->top) +
                               " " + std::to_string(kWindowSize) + "x" +
                               std::to_string(kWindowSize);
    // The final "-" makes grim write the picture to its standard output, which RunToEnd returns as
    // a string of raw bytes.
    const std::optional<std::string> png = RunToEnd(
        AsCompositorUser(compositor, {ZORVIK_GRIM, "-g", region, "-s", std::to_string(screen.scale),
                                      "-t", "png", "-"}),
        CompositorEnvironment(compositor, {}), compositor.scratch + "/grim.png", kAnswerRoom);
    // The stream reads straight from png's buffer, so png must live until the load is over. The
    // last argument, 1, has IMG_Load_RW close the stream, also when decoding fails.
    SDL_Surface* picture =
        png ? IMG_Load_RW(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())), 1)
            : nullptr;
    if (picture == nullptr || picture->w != side || picture->h != side) {
        if (picture != nullptr) {
            SDL_FreeSurface(picture);
        }
        return black;
    }
    std::vector<Colour> pixels = PixelsOf(picture, side);
    SDL_FreeSurface(picture);
    return pixels;
}

// The lowest bit of mask and the channel value that pixel holds there.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // For mask 0x00ff00 the loop stops at 8, so pixel 0x123456 gives 0x34. The mask needs at least
    // one set bit for the loop to end, and at most 8 bits for the value to fit the result.
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    return static_cast<std::uint8_t>((pixel & mask) >> shift);
}

// Returns the bytes as the property stores them, without converting their encoding. Xlib allocates
// the value, so it is copied before XFree releases it.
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

// The top-left side by side square of the window on the X server, or
// through grim on the compositor; all black when it cannot be read.
std::vector<Colour> WindowPixels(const Screen& screen, int side) {
    if (screen.compositor != nullptr) {
        return CompositorPixels(screen, side);
    }
    std::vector<Colour> pixels(side * side);
    // Reads the root window, not the game's own, to get what the screen shows at that place,
    // including anything lying on top. The window must still be where OpenScreen found it.
    XImage* image = XGetImage(screen.display, DefaultRootWindow(screen.display), screen.left,
                              screen.top, side, side, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The same row order as PixelsOf: with side 10, x 3 and y 2 go to index 23.
            pixels[y * side + x] = {Channel(pixel, screen.masks.red),
                                    Channel(pixel, screen.masks.green),
                                    Channel(pixel, screen.masks.blue)};
        }
    }
    XDestroyImage(image);
    return pixels;
}

// The page's canvas, as the game drew it; all black when it cannot be read.
Frame PageFrame(const Screen& screen) {
    std::optional<Frame> canvas = CaptureCanvas(*screen.browser);
    // The black frame has the full number of pixels, so callers can index it like a real one.
    return canvas ? *canvas : Frame{std::vector<Colour>(kWindowSize * kWindowSize)};
}

}  // namespace

// Each failure after the connection is made closes it again, so the caller has a display to close
// only when a Screen is returned.
std::optional<Screen> OpenScreen(const std::string& display_name, Window window) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        return std::nullopt;
    }
    Screen screen{display, window, 0, 0, {}};
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes root_attributes{};
    // Translates the window's own origin to root coordinates, which also holds when a window
    // manager has put the window inside a frame. child is there only because the call requires it.
    if (XTranslateCoordinates(display, window, root, 0, 0, &screen.left, &screen.top, &child) ==
            0 ||
        XGetWindowAttributes(display, root, &root_attributes) == 0 ||
        root_attributes.visual->c_class != TrueColor) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    // One pixel is enough to learn the layout XGetImage delivers: the channel masks, and the bits
    // per pixel, which can differ from the depth (24-bit colour usually takes 32).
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

std::optional<Screen> OpenCompositorScreen(const Compositor& compositor, long id) {
    const std::optional<CompositorWindow> window = WindowById(compositor, id);
    if (!window) {
        return std::nullopt;
    }
    // The container id travels in the window field and is cast back to long for each WindowById
    // call. With display null, CloseScreen has nothing to close.
    return Screen{nullptr,     static_cast<Window>(id), window->left,
                  window->top, kCompositorMasks,        &compositor};
}

Screen OpenPageScreen(Browser& browser) {
    Screen screen{nullptr, 0, 0, 0, kCanvasMasks};
    screen.browser = &browser;
    return screen;
}

void CloseScreen(Screen& screen) {
    // Clearing the pointer makes a second call harmless.
    if (screen.display != nullptr) {
        XCloseDisplay(screen.display);
        screen.display = nullptr;
    }
}

Frame Capture(const Screen& screen) {
    if (screen.browser != nullptr) {
        return PageFrame(screen);
    }
    // At scale 1 a device pixel is a game pixel and needs no reduction; at scale 2 each game pixel
    // covers four device pixels, of which GamePixels keeps one.
    if (screen.scale != 1) {
        return GamePixels(CaptureScaled(screen));
    }
    return Frame{WindowPixels(screen, kWindowSize)};
}

ScaledFrame CaptureScaled(const Screen& screen) {
    if (screen.browser != nullptr) {
        return ScaledFrame{1, PageFrame(screen).pixels};
    }
    return ScaledFrame{screen.scale, WindowPixels(screen, kWindowSize * screen.scale)};
}

std::optional<Frame> WaitForFrame(const Screen& screen,
                                  const std::function<bool(const Frame&)>& shows,
                                  std::chrono::milliseconds timeout) {
    // The deadline is checked only after a frame was refused, so even a zero timeout gets one
    // capture, and a frame accepted late still counts. The wait can therefore outlast timeout by
    // about one poll and one capture.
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

std::string WindowTitle(const Screen& screen) {
    if (screen.browser != nullptr) {
        const std::optional<nlohmann::json> title = Evaluate(*screen.browser, "document.title");
        return title && title->is_string() ? title->get<std::string>() : "";
    }
    if (screen.compositor != nullptr) {
        const auto window = WindowById(*screen.compositor, static_cast<long>(screen.window));
        return window ? window->title : "";
    }
    return TextProperty(screen, XA_WM_NAME);
}

std::string IconTitle(const Screen& screen) {
    // In both excluded cases display is null, and TextProperty would hand it to Xlib.
    const bool has_icon_title = screen.compositor == nullptr && screen.browser == nullptr;
    return has_icon_title ? TextProperty(screen, XA_WM_ICON_NAME) : "";
}

Size WindowSize(const Screen& screen) {
    if (screen.browser != nullptr) {
        // These are the canvas's drawing dimensions, not the size the page's style lays it out at.
        const std::optional<nlohmann::json> size =
            Evaluate(*screen.browser,
                     "[document.getElementById('canvas').width, "
                     "document.getElementById('canvas').height]");
        return size && size->is_array() ? Size{(*size)[0].get<int>(), (*size)[1].get<int>()}
                                        : Size{0, 0};
    }
    if (screen.compositor != nullptr) {
        const auto window = WindowById(*screen.compositor, static_cast<long>(screen.window));
        return window ? Size{window->width, window->height} : Size{0, 0};
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(screen.display, screen.window, &attributes);
    return {attributes.width, attributes.height};
}

bool SendCloseRequest(const Screen& screen) {
    if (screen.browser != nullptr) {
        return false;
    }
    if (screen.compositor != nullptr) {
        // The criterion in brackets aims kill at the game's container; without it sway would close
        // whichever window has the focus.
        return SwayMsg(*screen.compositor,
                       {"[con_id=" + std::to_string(screen.window) + "]", "kill"})
            .has_value();
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = screen.window;
    event.xclient.message_type = XInternAtom(screen.display, "WM_PROTOCOLS", False);
    // Format 32 makes the data an array of longs: the protocol's atom first, then the time.
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(screen.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it has selected.
    const Status sent = XSendEvent(screen.display, screen.window, False, NoEventMask, &event);
    // Xlib buffers requests, so without the flush the message could stay in this process while the
    // test waits for the game to react. The status tells only that the event could be encoded, not
    // that the game acted on it.
    XFlush(screen.display);
    return sent != 0;
}

}  // namespace e2e
