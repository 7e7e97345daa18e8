// The system's random generator on Windows: CNG's preferred one.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include "platform/random.h"
#include "platform/win32/errors.h"

namespace platform {

Result<std::string> SystemRandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ULONG piece = count - filled > 0x10000000u ? 0x10000000u : static_cast<ULONG>(count - filled);
        const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data() + filled),
                                                piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0)
            return SystemError{ErrorKind::kOther, static_cast<int>(status),
                               "The system's random generator failed."};
        filled += piece;
    }
    return bytes;
}

}  // namespace platform
