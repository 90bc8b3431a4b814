/* Real input for the game under a Wayland compositor, as a person at the
 * keyboard and mouse would give it: one virtual keyboard and one virtual
 * pointer for the whole run, driven by lines of commands.
 *
 *   wayland_input WIDTH HEIGHT
 *
 * WIDTH and HEIGHT are the output's size, the extent of absolute motions.
 * Commands come one a line on descriptor 3 when it is open, else on
 * standard input:
 *   key CODE down|up        an evdev key code (KEY_A is 30)
 *   move X Y                the pointer to (X, Y) of the output
 *   button CODE down|up     an evdev button code (BTN_LEFT is 272)
 *   sync                    waits until the compositor has had everything
 *                           sent so far, then writes "synced" and a line
 *                           end on standard output
 * It ends at the end of its input, or with status 1 on a bad command or a
 * lost connection (the reason on standard error).
 *
 * The keyboard uploads the standard keymap (evdev rules, pc105, "us") and
 * waits for a round trip and a moment before any key: the compositor
 * enters the focused window again with a new keymap, and a key pressed
 * before that enter would count as held there, never as pressed. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

/* How long the compositor is given to enter the window again with the
 * keymap, after the round trip that shows it has the keymap. */
static const long kKeymapSettleMs = 200;
static const int kCommandDescriptor = 3;

struct Globals {
    struct wl_seat* seat;
    struct zwp_virtual_keyboard_manager_v1* keyboards;
    struct zwlr_virtual_pointer_manager_v1* pointers;
};

struct Devices {
    struct wl_display* display;
    struct zwp_virtual_keyboard_v1* keyboard;
    struct zwlr_virtual_pointer_v1* pointer;
    struct xkb_state* state; /* to send the modifiers the keys make */
    uint32_t width;
    uint32_t height;
};

static void Fail(const char* what) {
    fprintf(stderr, "wayland_input: %s\n", what);
    exit(1);
}

static uint32_t NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name,
                     const char* interface, uint32_t version) {
    struct Globals* globals = data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == NULL) {
        globals->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        globals->keyboards =
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->pointers =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    }
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

static void RoundTrip(struct wl_display* display) {
    if (wl_display_roundtrip(display) < 0) {
        Fail("the connection to the compositor is lost");
    }
}

/* Sends the standard keymap as the file the protocol asks for; returns
 * the keymap's state for the modifiers. */
static struct xkb_state* UploadKeymap(struct zwp_virtual_keyboard_v1* keyboard) {
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    struct xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    if (text == NULL) {
        Fail("cannot compile the evdev/pc105/us keymap");
    }
    const size_t size = strlen(text) + 1;
    const int file = memfd_create("keymap", MFD_CLOEXEC);
    if (file < 0 || write(file, text, size) != (ssize_t)size) {
        Fail("cannot write the keymap file");
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file, size);
    close(file);
    free(text);
    struct xkb_state* state = xkb_state_new(keymap);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return state;
}

static struct Devices Connect(uint32_t width, uint32_t height) {
    struct Devices devices = {0};
    devices.width = width;
    devices.height = height;
    devices.display = wl_display_connect(NULL);
    if (devices.display == NULL) {
        Fail("cannot connect to the compositor named by WAYLAND_DISPLAY");
    }
    struct Globals globals = {0};
    struct wl_registry* registry = wl_display_get_registry(devices.display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    RoundTrip(devices.display);
    if (globals.seat == NULL || globals.keyboards == NULL || globals.pointers == NULL) {
        Fail("the compositor offers no seat, virtual keyboard or wlr virtual pointer");
    }
    devices.keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    devices.pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    devices.state = UploadKeymap(devices.keyboard);
    RoundTrip(devices.display);
    const struct timespec settle = {0, kKeymapSettleMs * 1000000L};
    nanosleep(&settle, NULL);
    return devices;
}

/* Evdev codes are xkb's less 8. */
enum { kXkbCodeOffset = 8 };

static void SendKey(struct Devices* devices, uint32_t code, int down) {
    zwp_virtual_keyboard_v1_key(devices->keyboard, NowMs(), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    const enum xkb_state_component changed = xkb_state_update_key(
        devices->state, code + kXkbCodeOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (changed != 0) {
        zwp_virtual_keyboard_v1_modifiers(
            devices->keyboard, xkb_state_serialize_mods(devices->state, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(devices->state, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(devices->state, XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(devices->state, XKB_STATE_LAYOUT_EFFECTIVE));
    }
}

static void SendMove(struct Devices* devices, uint32_t x, uint32_t y) {
    zwlr_virtual_pointer_v1_motion_absolute(devices->pointer, NowMs(), x, y, devices->width,
                                            devices->height);
    zwlr_virtual_pointer_v1_frame(devices->pointer);
}

static void SendButton(struct Devices* devices, uint32_t code, int down) {
    zwlr_virtual_pointer_v1_button(
        devices->pointer, NowMs(), code,
        down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(devices->pointer);
}

/* "down" or "up" into down; 0 when it is neither. */
static int ReadState(const char* word, int* down) {
    if (strcmp(word, "down") == 0 || strcmp(word, "up") == 0) {
        *down = strcmp(word, "down") == 0;
        return 1;
    }
    return 0;
}

static void Run(struct Devices* devices, const char* line) {
    char verb[16];
    char state[8];
    unsigned first;
    unsigned second;
    int down;
    if (sscanf(line, "key %u %7s", &first, state) == 2 && ReadState(state, &down)) {
        SendKey(devices, first, down);
    } else if (sscanf(line, "button %u %7s", &first, state) == 2 && ReadState(state, &down)) {
        SendButton(devices, first, down);
    } else if (sscanf(line, "move %u %u", &first, &second) == 2) {
        SendMove(devices, first, second);
    } else if (sscanf(line, "%15s", verb) == 1 && strcmp(verb, "sync") == 0) {
        RoundTrip(devices->display);
        printf("synced\n");
        fflush(stdout);
    } else {
        fprintf(stderr, "wayland_input: not a command: %s", line);
        exit(1);
    }
    if (wl_display_flush(devices->display) < 0 && errno != EAGAIN) {
        Fail("the connection to the compositor is lost");
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        Fail("usage: wayland_input WIDTH HEIGHT");
    }
    const int width = atoi(argv[1]);
    const int height = atoi(argv[2]);
    if (width <= 0 || height <= 0) {
        Fail("the output's size must be two positive numbers");
    }
    const int commands_descriptor =
        fcntl(kCommandDescriptor, F_GETFD) != -1 ? kCommandDescriptor : STDIN_FILENO;
    FILE* commands = fdopen(commands_descriptor, "r");
    if (commands == NULL) {
        Fail("cannot read the commands");
    }
    struct Devices devices = Connect((uint32_t)width, (uint32_t)height);
    char line[128];
    while (fgets(line, sizeof line, commands) != NULL) {
        Run(&devices, line);
    }
    RoundTrip(devices.display);
    zwp_virtual_keyboard_v1_destroy(devices.keyboard);
    zwlr_virtual_pointer_v1_destroy(devices.pointer);
    xkb_state_unref(devices.state);
    wl_display_disconnect(devices.display);
    return 0;
}
