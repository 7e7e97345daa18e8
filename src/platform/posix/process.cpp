// Starting programs and the working set, on POSIX.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/services.h"

extern char** environ;

namespace platform {

int ShellOpen(std::string_view file, std::string_view working_folder) {
    // The shell's codes for the usual failures, so callers read one set of numbers everywhere.
    constexpr int kFileNotFound = 2;
    constexpr int kPathNotFound = 3;
    constexpr int kAccessDenied = 5;
    constexpr int kStarted = 42;
    const Files files;
    const auto program = files.NativePath(file);
    if (!program || access(program->c_str(), F_OK) != 0) return kFileNotFound;
    if (access(program->c_str(), X_OK) != 0) return kAccessDenied;
    const auto folder = files.NativePath(working_folder);
    if (!folder) return kPathNotFound;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
    std::string path = *program;
    char* argv[] = {path.data(), nullptr};
    pid_t child = 0;
    const int result = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result == ENOENT) return kFileNotFound;
    if (result != 0) return kAccessDenied;
    // Started and forgotten, as the shell would; someone must still collect its exit.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return kStarted;
}

void TrimWorkingSet() {}

}  // namespace platform
