// The POSIX backend's reader of an open file, which sends to a connection with sendfile.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/files.h"
#include "platform/posix/unique_fd.h"

namespace platform::posix {

std::unique_ptr<FileReader> MakeFileReader(UniqueFd fd, std::uint64_t size);

}  // namespace platform::posix
