// The event wait on SDL's dummy video driver, which has no X connection:
// the signal mask it keeps and restores, the fall-back to SDL's own wait,
// and the sleep on a Wayland connection, played by a socket and calls that
// keep count of libwayland's reading rules. Each case runs in a child
// process, as it changes the signal mask and SDL's state for good.
#include "event_wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "child_process.h"

namespace {

std::string Blocked(const sigset_t& mask) {
    std::string names;
    for (const auto& [signal, name] :
         {std::pair{SIGINT, "INT "}, std::pair{SIGTERM, "TERM "}, std::pair{SIGUSR1, "USR1 "}}) {
        if (sigismember(&mask, signal) == 1) {
            names += name;
        }
    }
    return names;
}

sigset_t CurrentMask() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return mask;
}

// Starts with only SIGUSR1 blocked, as a parent might leave it.
void BlockOnlyUsr1() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGUSR1);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

TEST(EventWaitTest, BlockingTheQuitSignalsKeepsTheOthersAndReturnsTheMaskBefore) {
    const ChildResult result = RunInChild([] {
        BlockOnlyUsr1();
        const sigset_t before = BlockQuitSignals();
        std::printf("before: %s| now: %s\n", Blocked(before).c_str(),
                    Blocked(CurrentMask()).c_str());
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "before: USR1 | now: INT TERM USR1 \n");
}

// How many events the library may queue by itself before the one a case
// waits for (sdl12-compat 1.2.68 queues some when the video mode is set).
constexpr int kMostEventsBefore = 16;

// Waits until an event of type arrives, through at most kMostEventsBefore
// others; returns the last wait's result, with the last event in event.
int WaitForEventOfType(const EventWait& wait, Uint8 type, SDL_Event& event) {
    int result = 0;
    for (int waits = 0; waits <= kMostEventsBefore; ++waits) {
        result = WaitForEvent(wait, event);
        if (result != 1 || event.type == type) {
            break;
        }
    }
    return result;
}

TEST(EventWaitTest, WithoutAnXConnectionSdlWaitsAndSignalsAreSeenAsBefore) {
    const ChildResult result = RunInChild([] {
        BlockOnlyUsr1();
        const sigset_t start_mask = BlockQuitSignals();
        if (SDL_Init(SDL_INIT_VIDEO) < 0 ||
            SDL_SetVideoMode(480, 480, 0, SDL_ANYFORMAT) == nullptr) {
            std::printf("no SDL: %s\n", SDL_GetError());
            return;
        }
        const EventWait wait = StartConnectionWait(start_mask);
        std::printf("connection: %s, blocked: %s\n", wait.display == nullptr ? "none" : "some",
                    Blocked(CurrentMask()).c_str());
        SDL_Event pushed{};
        pushed.type = SDL_USEREVENT;
        SDL_PushEvent(&pushed);
        SDL_Event event{};
        const int first = WaitForEventOfType(wait, SDL_USEREVENT, event);
        std::printf("%d: type %d\n", first, event.type == SDL_USEREVENT ? 1 : 0);
        // SDL turns SIGTERM into its quit event. Kept blocked, the signal
        // would stay pending and the wait below would never end.
        raise(SIGTERM);
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGTERM) == 1) {
            std::printf("SIGTERM left pending\n");
            return;
        }
        const int second = WaitForEventOfType(wait, SDL_QUIT, event);
        std::printf("%d: quit %d\n", second, event.type == SDL_QUIT ? 1 : 0);
        SDL_Quit();
    });
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "connection: none, blocked: USR1 \n1: type 1\n1: quit 1\n");
}

// A Wayland connection as the wait sees it: one end of a socket pair is
// the connection, the other the compositor's, and the calls check libwayland's rules (each read
// prepared, then either read or cancelled, never both, never twice). Reading stands in for what
// SDL's next look would make of it: a user event.
struct FakeConnection {
    int socket = -1;
    bool queued = false;    // events read but not dispatched: prepare_read fails once
    bool prepared = false;  // between prepare_read and read_events or cancel_read
    int reads = 0;
    int cancels = 0;
    int broken_rules = 0;  // a read or cancel unprepared, a second prepare, a flush unprepared
    int error = 0;
};

FakeConnection& Fake(wl_display* display) { return *reinterpret_cast<FakeConnection*>(display); }

void PushUserEvent() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

int FakePrepareRead(wl_display* display) {
    FakeConnection& fake = Fake(display);
    if (fake.queued) {
        fake.queued = false;
        PushUserEvent();  // what the next look dispatches
        return -1;
    }
    fake.broken_rules += fake.prepared ? 1 : 0;
    fake.prepared = true;
    return 0;
}

int FakeFlush(wl_display* display) {
    Fake(display).broken_rules += Fake(display).prepared ? 0 : 1;
    return 0;
}

int FakeReadEvents(wl_display* display) {
    FakeConnection& fake = Fake(display);
    fake.broken_rules += fake.prepared ? 0 : 1;
    fake.prepared = false;
    ++fake.reads;
    char bytes[16];
    if (read(fake.socket, bytes, sizeof bytes) <= 0) {
        fake.error = EPIPE;
        return -1;
    }
    PushUserEvent();
    return 0;
}

void FakeCancelRead(wl_display* display) {
    FakeConnection& fake = Fake(display);
    fake.broken_rules += fake.prepared ? 0 : 1;
    fake.prepared = false;
    ++fake.cancels;
}

int FakeSocket(wl_display* display) { return Fake(display).socket; }
int FakeError(wl_display* display) { return Fake(display).error; }

// What happens on the connection before the wait.
struct WaylandCase {
    const char* name;
    bool byte_waiting;    // the compositor has sent something
    bool queued;          // libwayland already holds events
    bool sigterm;         // SIGTERM arrives, blocked, just before
    bool full_queue;      // SDL's queue is full when it does
    bool closed;          // the compositor has closed its end
    const char* outcome;  // what the child prints
};

void PrintTo(const WaylandCase& wayland_case, std::ostream* out) { *out << wayland_case.name; }

class WaylandWaitTest : public testing::TestWithParam<WaylandCase> {};

// More than SDL's event queue holds (classic SDL's holds 128; sdl12-compat's
// dropped a backlog of 300 pointer motions).
constexpr int kMostQueuedEvents = 1024;

// A wait that slept where it should not would sleep for good.
constexpr unsigned kHangSeconds = 10;

TEST_P(WaylandWaitTest, SleepsOnTheConnectionByLibwaylandsRules) {
    const WaylandCase& wayland_case = GetParam();
    const ChildResult result = RunInChild([&wayland_case] {
        BlockQuitSignals();
        if (SDL_Init(SDL_INIT_VIDEO) < 0 ||
            SDL_SetVideoMode(480, 480, 0, SDL_ANYFORMAT) == nullptr) {
            std::printf("no SDL: %s\n", SDL_GetError());
            return;
        }
        // Classic SDL's SDL_Init ignores SIGALRM; the alarm must end the child.
        signal(SIGALRM, SIG_DFL);
        alarm(kHangSeconds);
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
            return;
        }
        FakeConnection fake;
        fake.socket = ends[0];
        fake.queued = wayland_case.queued;
        if (wayland_case.byte_waiting && write(ends[1], "x", 1) != 1) {
            return;
        }
        if (wayland_case.closed) {
            close(ends[1]);
        }
        const EventWait wait{
            nullptr,
            reinterpret_cast<wl_display*>(&fake),
            {FakePrepareRead, FakeFlush, FakeReadEvents, FakeCancelRead, FakeSocket, FakeError},
            OpenQuitSignals()};
        // As a burst of motion leaves it: SDL drops what comes next.
        int queued = 0;
        for (; wayland_case.full_queue && queued < kMostQueuedEvents; ++queued) {
            SDL_Event filler{};
            filler.type = SDL_USEREVENT;
            if (SDL_PushEvent(&filler) != 0) {
                break;
            }
        }
        if (wayland_case.sigterm) {
            raise(SIGTERM);
        }
        const Uint8 wanted = wayland_case.sigterm ? SDL_QUIT : SDL_USEREVENT;
        SDL_Event event{};
        int got = 0;
        for (int waits = 0; waits <= queued; ++waits) {
            got = WaitForEventOfType(wait, wanted, event);
            if (got != 1 || event.type == wanted) {
                break;
            }
        }
        std::printf("%d %s, reads %d, cancels %d, broken rules %d, left prepared %d\n", got,
                    got == 1 && event.type == wanted ? "wanted" : "other", fake.reads, fake.cancels,
                    fake.broken_rules, fake.prepared ? 1 : 0);
    });
    EXPECT_EQ(result.exit_status, 0) << "killed after " << kHangSeconds << " s asleep?";
    EXPECT_EQ(result.output, wayland_case.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Connection, WaylandWaitTest,
    testing::Values(
        WaylandCase{"ByteWaiting", true, false, false, false, false,
                    "1 wanted, reads 1, cancels 0, broken rules 0, left prepared 0\n"},
        WaylandCase{"AlreadyQueued", false, true, false, false, false,
                    "1 wanted, reads 0, cancels 0, broken rules 0, left prepared 0\n"},
        WaylandCase{"SigtermJustBefore", false, false, true, false, false,
                    "1 wanted, reads 0, cancels 1, broken rules 0, left prepared 0\n"},
        WaylandCase{"SigtermBehindAFullQueue", false, false, true, true, false,
                    "1 wanted, reads 0, cancels 1, broken rules 0, left prepared 0\n"},
        WaylandCase{"Closed", false, false, false, false, true,
                    "0 other, reads 1, cancels 0, broken rules 0, left prepared 0\n"}),
    [](const testing::TestParamInfo<WaylandCase>& info) { return std::string(info.param.name); });

}  // namespace
