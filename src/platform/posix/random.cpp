// The system's random generator on POSIX: getrandom, which blocks only until the kernel's pool
// was seeded once at boot.
#include <sys/random.h>

#include <cerrno>

#include "platform/posix/errors.h"
#include "platform/random.h"

namespace platform {

Result<std::string> SystemRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return posix::LastErrno("The system's random generator failed.");
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace platform
