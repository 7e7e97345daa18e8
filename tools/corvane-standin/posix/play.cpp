// Corvane on POSIX: the command pipe and the files, until command 101 or a stop signal.
#include <cstdlib>
#include <iostream>

#include "platform/stop_signals.h"
#include "play.h"
#include "standin.h"
#include "stop_request.h"

namespace standin {

std::string DefaultFolder() {
    return {};
}

int Play(const Options& options) {
    // The only POSIX call outside the platform layer: this file is built for POSIX alone.
    if (!options.pipe_dir.empty()) setenv("CORVANE_PIPE_DIR", options.pipe_dir.c_str(), 1);
    StopRequest stop;
    // Before any other thread, so that only its own thread takes the signals.
    const platform::StopSignals signals([&stop] { stop.Request(); });

    const platform::Files files;
    std::string error;
    auto standin = Standin::Start(
        files, options, [&stop] { stop.Request(); }, error);
    if (!standin) {
        std::cerr << "corvane-standin: " << error << '\n';
        return 1;
    }
    std::cout << "Listening on " << standin->PipePath() << std::endl;
    while (!stop.WaitFor(std::chrono::seconds(1))) {
        if (!standin->InstallationExists()) {
            std::cerr << "corvane-standin: the installation folder is gone\n";
            break;
        }
    }
    return 0;
}

}  // namespace standin
