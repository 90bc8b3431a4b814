// Waiting for the next event without waking while nothing happens.
//
// SDL 1.2's SDL_WaitEvent looks for input and sleeps 10 ms, over and
// over: an idle game wakes 100 times a second and sees each key up to
// 10 ms late. Where SDL talks to an X server, the wait here sleeps in the
// kernel on SDL's own connection instead, until the server sends
// something or SIGINT or SIGTERM comes. Where SDL 2 (under the compatibility
// library) is a Wayland client, it sleeps likewise on SDL 2's connection
// to the compositor, following libwayland's rules for a connection that
// another part of the program reads: prepare to read, flush, sleep, then
// read or cancel. Both are found at run time in the libraries already
// loaded, as classic SDL has neither. Elsewhere (the dummy driver, any
// other video driver) it is SDL_WaitEvent itself.
//
// SIGINT and SIGTERM must end the game as a quit request does, and none
// may be lost. SDL turns them into its quit event from a signal handler,
// but sdl12-compat drops events once its queue is full (a burst of pointer
// motion fills it), and the quit with them: the game then slept on,
// signalled. So where the wait sleeps on a connection, the two signals
// stay blocked for good and the sleep watches for them on a signalfd
// beside the connection; one that arrived while the game was busy is
// waiting there at the next sleep, and one that arrives during it ends
// it. The wait then hands over the quit event itself, past SDL's queue.
#ifndef ZORVIK_GAME_EVENT_WAIT_H
#define ZORVIK_GAME_EVENT_WAIT_H

#include <SDL.h>
#include <signal.h>

struct _XDisplay;   // Xlib's Display, kept out of every other file's names
struct wl_display;  // libwayland's connection to a compositor, likewise

// The calls of libwayland-client that the wait makes, as the loaded
// library has them (each as its function of the same name, wl_display_
// left off).
struct WaylandCalls {
    int (*prepare_read)(wl_display*);
    int (*flush)(wl_display*);
    int (*read_events)(wl_display*);
    void (*cancel_read)(wl_display*);
    int (*get_fd)(wl_display*);
    int (*get_error)(wl_display*);
};

// Both connections null: SDL_WaitEvent.
struct EventWait {
    _XDisplay* display;   // SDL's event connection to the X server, or null
    wl_display* wayland;  // SDL 2's connection to the compositor, or null
    WaylandCalls calls;   // set when wayland is
    int quit_signals;     // OpenQuitSignals' descriptor while a connection is set, else -1
    // Window pixels a side per game pixel where the game scales its screen
    // up itself: pointer positions are divided by it on delivery.
    int pointer_scale = 1;
};

// Blocks SIGINT and SIGTERM in the calling thread and returns the mask it
// had before. Threads started later inherit the blocked mask, so called
// before SDL_Init, it keeps either signal from being caught by a thread
// of SDL's or of a graphics library: each stays pending for the wait.
sigset_t BlockQuitSignals();

// A signalfd (close-on-exec, non-blocking) that SIGINT and SIGTERM,
// blocked, can be read from; -1 when the system refuses one. The caller
// owns it.
int OpenQuitSignals();

// Right after SDL_SetVideoMode, where SDL talks to an X server: makes the
// loss of the connection (the server ending or closing it) end the
// process at once with status 1, after the one line "Lost the connection
// to the X server, quitting." on standard error. The exit handlers are
// not run: Xlib's own handler would call exit, and SDL 2's SDL_Quit then
// waits for replies on the dead connection for good. Elsewhere it does
// nothing. Replaces whatever I/O error handler SDL set.
void EndOnLostXConnection();

// Whether SDL 2, as a Wayland client under the compatibility library, has
// lost its connection to the compositor: the connection failed, or the
// compositor closed its end. Looks the connection up afresh each time and
// only peeks at it: reads nothing, dispatches nothing, so SDL's next look
// still turns the loss into its quit event. False anywhere else (an X
// server's loss ends the process through EndOnLostXConnection). Showing a
// picture on a lost connection can crash the graphics library, so code
// that shows several in a row without looking for events asks this first.
bool WaylandConnectionLost();

// After SDL_SetVideoMode: finds SDL's X connection through SDL_GetWMInfo,
// or else, under the compatibility library (its SDL12COMPAT_GetWindow),
// SDL 2's Wayland connection through SDL 2's SDL_GetWindowWMInfo and the
// calls of the libwayland-client SDL 2 has loaded; it never opens a
// connection of its own, nor loads a library. With a connection it opens
// the quit signals' descriptor, which stays open until the process ends.
// Without either (or without the descriptor), it puts start_mask, the
// mask BlockQuitSignals returned, back at once, so that SDL_WaitEvent sees
// the signals as a program that never blocked them, and SDL turns them
// into its quit event. Borrows the connection: SDL keeps it open until
// SDL_Quit.
EventWait StartConnectionWait(const sigset_t& start_mask);

// Takes the next event into event, as SDL_WaitEvent does: returns 1 when
// one was delivered and 0 when waiting failed, with the reason in
// SDL_GetError. Before sleeping it hands SDL every event already queued,
// by SDL, inside Xlib or in libwayland's queue, and flushes what SDL left
// in the connection's output buffer. For 50 ms after it is called it
// looks again every 10 ms, as SDL_WaitEvent does, so that a library that
// shows updates only from a look for events shows the last one; then it
// sleeps until the server sends something or SIGINT or SIGTERM is
// pending; such a signal is taken and delivered as an SDL_QUIT event. On
// Wayland, what arrives is read into libwayland's queues, never
// dispatched: SDL's next look does that. The connection closing fails
// the wait rather than spinning, unless SDL's last look turns it into a
// quit event, as SDL 2 does on Wayland. Pointer motion and button
// positions are divided by wait.pointer_scale (ToGamePixels).
int WaitForEvent(const EventWait& wait, SDL_Event& event);

// Brings the position (and motion) of a pointer event from the window's
// pixels to the game's, scale window pixels a side to a game pixel;
// leaves every other event as it is.
void ToGamePixels(SDL_Event& event, int scale);

#endif
