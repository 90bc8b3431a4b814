/*
 * Hands the string to send() piece by piece, moving an offset on by what was accepted each time.
 */
#include "send_all.h"

#include <sys/socket.h>

#include <cerrno>

namespace e2e {

bool SendAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            send(descriptor, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of zero ends the loop too, which otherwise might never advance.
        if (count <= 0) {
            return false;
        }
        done += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace e2e
