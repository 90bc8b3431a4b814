// Writing the whole of a message to a socket or a pipe.
#ifndef ZORVIK_TESTS_E2E_SEND_ALL_H
#define ZORVIK_TESTS_E2E_SEND_ALL_H

#include <string>

namespace e2e {

// Sends every byte of bytes on descriptor, going on after interrupted or
// partial writes: true once all went out; false as soon as the other end
// is gone or the write fails. A peer that has gone fails the call rather
// than ending the test by SIGPIPE.
bool SendAll(int descriptor, const std::string& bytes);

}  // namespace e2e

#endif
