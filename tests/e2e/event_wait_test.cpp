// The game asleep between events: an idle game does not wake, and inputs
// that arrive faster than it handles them are all handled, none left
// waiting for a later one.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "play.h"
#include "thread_state.h"
#include "waits.h"

namespace e2e {
namespace {

constexpr auto kIdleTime = std::chrono::seconds(10);
// A sleeping game wakes only for its server; none talks to it while it
// is idle here. The bound leaves room for the kernel's own rare wake-ups.
constexpr long kMostIdleWakeUps = 10;
// Enough for the looks that follow the last event to be over.
constexpr auto kSettleTime = std::chrono::milliseconds(300);
constexpr int kBurstSize = 100;
// Each key-down and click updates the whole window; under the
// compatibility library each update takes a frame of its own to show, so
// a burst takes the game seconds to work through on a busy machine: it
// gets kShowRoom.
constexpr int kFirstRow = 10;

// Colours and keys for the four slots: none is colour 1, the colour a
// new game starts with, so an unhandled burst cannot look handled.
struct SlotInput {
    int colour;
    const char* colour_key;
    const char* slot_key;
};
constexpr std::array<SlotInput, kPegsPerRow> kSlotInputs{{
    {3, "s", "1"},
    {8, "v", "2"},
    {5, "d", "3"},
    {6, "c", "4"},
}};
// A key that does nothing on its own; each press is one more key-down.
constexpr const char* kIdleKey = "b";

class EventWaitTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        ASSERT_TRUE(StartGameWindow(harness_));
        ASSERT_TRUE(AwaitBoard(harness_));
    }
    void TearDown() override { TearDownHarness(harness_); }

    std::string Window() const { return std::to_string(harness_.window); }

    testing::AssertionResult AwaitSlot(int slot, int colour) {
        return AwaitArea(SlotArea(slot, kFirstRow), colour, "slot " + std::to_string(slot + 1));
    }

    testing::AssertionResult ClickBurst(Point at, const std::string& clicks) {
        return Xdotool(harness_.input,
                       {"mousemove", "--window", Window(), std::to_string(at.x),
                        std::to_string(at.y), "click", "--repeat", clicks, "--delay", "0", "1"})
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "xdotool cannot click";
    }

    testing::AssertionResult AwaitArea(const Area& area, int colour, const std::string& name) {
        const Colour wanted = PegColour(colour);
        if (WaitForFrame(
                *harness_.screen, [&](const Frame& frame) { return AreaIs(frame, area, wanted); },
                kShowRoom)) {
            return testing::AssertionSuccess();
        }
        const Point centre = Centre(area);
        return testing::AssertionFailure()
               << name << " does not show colour " << colour
               << " after the burst; its centre shows "
               << CaptureWindow(harness_).At(centre.x, centre.y) << ", the selection indicator "
               << CaptureWindow(harness_).At(Centre(kSelectionIndicator).x,
                                             Centre(kSelectionIndicator).y);
    }

    Harness harness_;
};

TEST_F(EventWaitTest, TenIdleSecondsWakeTheGameAtMostTenTimes) {
    if (UsesWeb()) {
        GTEST_SKIP() << "a page's game has no thread of its own to count wake-ups of: "
                        "WebPageTest counts the timers and frames an idle page asks for";
    }
    ASSERT_TRUE(AwaitSleepInPpoll(*harness_.game, kShowRoom))
        << "the game does not sleep on its connection";
    std::this_thread::sleep_for(kSettleTime);
    const std::optional<long> before = VoluntarySwitches(*harness_.game);
    std::this_thread::sleep_for(kIdleTime);
    const std::optional<long> after = VoluntarySwitches(*harness_.game);
    ASSERT_TRUE(before && after) << "the game ended";
    EXPECT_LE(*after - *before, kMostIdleWakeUps);
}

// Each burst moves the pointer about over one box and lastly onto the
// other. Whatever SDL reads of it in one go, the last motion handled finds
// the pointer on the other box, and the window must end up showing it so,
// though that last redraw came a moment after the one before.
TEST_F(EventWaitTest, MotionBurstsLeaveTheBoxUnderTheLastMotionLit) {
    ASSERT_TRUE(PointAtTitle(harness_));
    for (int burst = 0; burst < 10; ++burst) {
        const bool ends_on_new_game = burst % 2 == 0;
        std::vector<std::string> args;
        for (int motion = 0; motion < kBurstSize; ++motion) {
            const bool last = motion == kBurstSize - 1;
            const Point at = (ends_on_new_game == last) ? kNewGameButton : kMakeGuessButton;
            args.insert(args.end(),
                        {"mousemove", "--window", Window(), std::to_string(at.x - 20 + motion % 40),
                         std::to_string(at.y)});
        }
        ASSERT_TRUE(Xdotool(harness_.input, args));
        const Point lit = ends_on_new_game ? kNewGameBoxPixel : kMakeGuessBoxPixel;
        const Point dark = ends_on_new_game ? kMakeGuessBoxPixel : kNewGameBoxPixel;
        EXPECT_TRUE(WaitForWindow(harness_,
                                  [&](const Frame& frame) {
                                      return frame.At(lit.x, lit.y) == kButtonLitGrey &&
                                             frame.At(dark.x, dark.y) == kButtonGrey;
                                  }))
            << "burst " << burst << ": the box under the pointer is not the one lit";
    }
}

// The colour key and the slot key stay held through each burst, so every
// key-down of it places the colour, however many SDL reads at once.
TEST_F(EventWaitTest, KeyBurstsPaintEverySlotAsSent) {
    ASSERT_TRUE(PointAtTitle(harness_));
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        const SlotInput& input = kSlotInputs[slot];
        std::vector<std::string> args{"keydown", input.colour_key, "keydown", input.slot_key};
        for (int press = 2; press < kBurstSize; ++press) {
            args.insert(args.end(),
                        {"keydown", "--delay", "0", kIdleKey, "keyup", "--delay", "0", kIdleKey});
        }
        ASSERT_TRUE(Xdotool(harness_.input, args));
        EXPECT_TRUE(AwaitSlot(slot, input.colour));
        ASSERT_TRUE(Xdotool(harness_.input, {"keyup", input.slot_key, "keyup", input.colour_key}));
    }
    const Frame frame = CaptureWindow(harness_);
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        EXPECT_TRUE(AreaIs(frame, SlotArea(slot, kFirstRow), PegColour(kSlotInputs[slot].colour)))
            << "slot " << slot + 1;
    }
}

// A burst of clicks on a palette cell, then one on a slot. Each handler
// reads the pointer where it is when the click is handled, so the slot's
// burst waits until the colour is chosen: a click of the first burst
// still queued then paints the slot in that same colour.
TEST_F(EventWaitTest, ClickBurstsPaintEverySlotAsSent) {
    const std::string repeat = std::to_string(kBurstSize);
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        const int colour = kSlotInputs[slot].colour;
        ASSERT_TRUE(ClickBurst(PaletteCellCentre(colour), repeat));
        ASSERT_TRUE(AwaitArea(kSelectionIndicator, colour, "the selection indicator"));
        ASSERT_TRUE(ClickBurst(Centre(SlotArea(slot, kFirstRow)), repeat));
        EXPECT_TRUE(AwaitSlot(slot, colour));
    }
    const Frame frame = CaptureWindow(harness_);
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        EXPECT_TRUE(AreaIs(frame, SlotArea(slot, kFirstRow), PegColour(kSlotInputs[slot].colour)))
            << "slot " << slot + 1;
    }
}

}  // namespace
}  // namespace e2e
