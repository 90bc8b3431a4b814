#include "x_input.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "process.h"
#include "waits.h"
#include "web_page.h"

namespace e2e {

namespace {

// Between a search that failed and the next.
constexpr auto kSearchPause = std::chrono::milliseconds(50);

std::vector<std::string> Environment(const XInput& input) {
    return EnvironmentWith({}, {"DISPLAY=" + input.display});
}

std::vector<std::string> Command(const std::vector<std::string>& args) {
    std::vector<std::string> command{ZORVIK_XDOTOOL};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// The window pixel in the middle of game pixel at's square.
std::vector<std::string> WindowPixel(const XInput& input, Point at) {
    return {std::to_string(at.x * input.scale + input.scale / 2),
            std::to_string(at.y * input.scale + input.scale / 2)};
}

}  // namespace

std::optional<unsigned long> FindWindow(const XInput& input, const std::string& name) {
    if (input.web != nullptr) {
        Browser& browser = *input.web->browser;
        const bool playing =
            AwaitPageStarted(browser, kShowRoom) == "playing" &&
            AwaitTrue(browser, "document.title === " + nlohmann::json(name).dump(), kShowRoom);
        return playing ? std::optional<unsigned long>(1) : std::nullopt;
    }
    if (input.wayland != nullptr) {
        const std::optional<CompositorWindow> window =
            AwaitFloatingWindow(*input.wayland->compositor, name, kShowRoom);
        return window ? std::optional<unsigned long>(window->id) : std::nullopt;
    }
    // xdotool's search ends with an X error when a window it is reading
    // goes away meanwhile (a library may open and close one while it
    // starts), which a loaded machine makes likelier: such a search is
    // the tool's failure, not the game's, and is made again until the
    // window shows or the room is spent.
    const auto deadline = std::chrono::steady_clock::now() + kShowRoom;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            return std::nullopt;
        }
        const std::optional<std::string> output =
            RunToEnd(Command({"search", "--sync", "--name", name}), Environment(input),
                     input.scratch_file, left);
        if (output && !output->empty()) {
            return std::strtoul(output->c_str(), nullptr, 10);
        }
        std::this_thread::sleep_for(kSearchPause);
    }
}

bool Xdotool(const XInput& input, const std::vector<std::string>& args) {
    if (input.wayland != nullptr) {
        return SendXdotool(*input.wayland, args);
    }
    if (input.web != nullptr) {
        return SendWebInput(*input.web, args);
    }
    return RunToEnd(Command(args), Environment(input), input.scratch_file, kAnswerRoom)
        .has_value();
}

bool MovePointer(const XInput& input, unsigned long window, Point at) {
    if (window == 0) {
        return Xdotool(input, {"mousemove", std::to_string(at.x), std::to_string(at.y)});
    }
    std::vector<std::string> args{"mousemove", "--window", std::to_string(window)};
    const std::vector<std::string> pixel = WindowPixel(input, at);
    args.insert(args.end(), pixel.begin(), pixel.end());
    return Xdotool(input, args);
}

bool ClickAt(const XInput& input, unsigned long window, Point at) {
    std::vector<std::string> args{"mousemove", "--window", std::to_string(window)};
    const std::vector<std::string> pixel = WindowPixel(input, at);
    args.insert(args.end(), pixel.begin(), pixel.end());
    args.insert(args.end(), {"click", "1"});
    return Xdotool(input, args);
}

bool TapAt(const XInput& input, Point at) {
    return Xdotool(input, {"tap", std::to_string(at.x), std::to_string(at.y)});
}

bool KeyDown(const XInput& input, const std::string& key) {
    return Xdotool(input, {"keydown", key});
}

bool KeyUp(const XInput& input, const std::string& key) { return Xdotool(input, {"keyup", key}); }

}  // namespace e2e
