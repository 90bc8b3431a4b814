// Reading the xdotool command lines the tests give, for the inputs that
// take them in xdotool's place (virtual_input.h, web_input.h).
#ifndef ZORVIK_TESTS_E2E_XDOTOOL_ARGS_H
#define ZORVIK_TESTS_E2E_XDOTOOL_ARGS_H

#include <cstddef>
#include <string>
#include <vector>

namespace e2e {

// Reads "--flag value" at args[at] into value when it is there, and moves
// at past it; false, with nothing changed, when args[at] is not flag.
inline bool ReadXdotoolOption(const std::vector<std::string>& args, std::size_t& at,
                              const char* flag, std::string& value) {
    if (at + 1 < args.size() && args[at] == flag) {
        value = args[at + 1];
        at += 2;
        return true;
    }
    return false;
}

}  // namespace e2e

#endif
