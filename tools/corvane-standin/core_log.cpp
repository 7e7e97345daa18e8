// Appending to the core log.
#include "core_log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "corvane/log_file_names.h"

namespace standin {

void CoreLog::Write(std::string_view text) {
    const platform::LocalTime now = clock_.Now();
    // Week offset 1, as the server's log viewer counts weeks, so it opens the file written here.
    const std::string name = corvane::ExpandLogFileName(pattern_, 0, 1, now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d%02d%02d ", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);

    std::lock_guard lock(mutex_);
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string::npos && separator > 0) {
        const std::string folder = name.substr(0, separator);
        // One that cannot be made leaves the log unwritten, which the open below says.
        if (!files_.FolderExists(folder)) platform::IgnoreFailure(files_.CreateFolder(folder));
    }
    const auto native = files_.NativePath(name);
    std::ofstream out;
    if (native) out.open(*native, std::ios::binary | std::ios::app);
    if (!out) {
        std::cerr << "Cannot write the log " << name << '\n';
        return;
    }
    out << stamp << text << "\r\n";
}

}  // namespace standin
