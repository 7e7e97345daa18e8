// Owners of the POSIX backend's descriptors and folder streams, closed with their owner.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "platform/unique_resource.h"

namespace platform::posix {

struct FdTraits {
    using Type = int;
    static int Invalid() { return -1; }
    static bool IsValid(int fd) { return fd >= 0; }
    static void Close(int fd) { close(fd); }
};

struct DirTraits {
    using Type = DIR*;
    static DIR* Invalid() { return nullptr; }
    static bool IsValid(DIR* dir) { return dir != nullptr; }
    static void Close(DIR* dir) { closedir(dir); }
};

using UniqueFd = UniqueResource<FdTraits>;
using UniqueDir = UniqueResource<DirTraits>;

}  // namespace platform::posix
