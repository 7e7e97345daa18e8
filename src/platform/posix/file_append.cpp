// One write at the end of a file: O_APPEND makes the seek and the write one step.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_append.h"
#include "platform/posix/unique_fd.h"

namespace platform {

bool AppendToFile(const Files& files, std::string_view path, std::string_view text, std::string* error) {
    const auto native = files.NativePath(path);
    if (!native) {
        if (error) *error = "Cannot open file \"" + std::string(path) + "\". The folder does not exist.";
        return false;
    }
    posix::UniqueFd fd(open(native->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640));
    if (!fd.valid()) {
        if (error) *error = "Cannot open file \"" + std::string(path) + "\". " + std::strerror(errno);
        return false;
    }
    ssize_t written;
    do {
        written = write(fd.get(), text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(text.size())) {
        if (error) *error = "Cannot write file \"" + std::string(path) + "\". " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
