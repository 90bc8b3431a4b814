// The event wait on SDL's dummy video driver, which has no X connection:
// the signal mask it keeps and restores, and the fall-back to SDL's own
// wait. Each case runs in a child process, as it changes the signal mask
// and SDL's state for good.
#include "event_wait.h"

#include <gtest/gtest.h>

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
        const EventWait wait = StartEventWait(start_mask);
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

}  // namespace
