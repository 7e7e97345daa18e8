// The process figures on POSIX: from /proc where the system has it.
#include "platform/process_figures.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace platform {

ProcessFigures ReadProcessFigures() {
    ProcessFigures figures;
    std::ifstream statm("/proc/self/statm");
    long long pages_total = 0;
    long long pages_resident = 0;
    if (statm >> pages_total >> pages_resident)
        figures.resident_bytes = pages_resident * sysconf(_SC_PAGESIZE);
    // The folder of the process's own entry is made when the process starts.
    struct stat entry {};
    if (stat("/proc/self", &entry) == 0)
        figures.start_time_seconds =
            static_cast<double>(entry.st_mtim.tv_sec) + static_cast<double>(entry.st_mtim.tv_nsec) / 1e9;
    if (DIR* folder = opendir("/proc/self/fd")) {
        std::int64_t count = 0;
        while (const dirent* name = readdir(folder))
            if (name->d_name[0] != '.') ++count;
        closedir(folder);
        figures.open_descriptors = count - 1;  // the listing's own
    }
    return figures;
}

}  // namespace platform
