// corvane-standin DIR [options]: plays Corvane for the installation in DIR on POSIX, for the tests
// and the demo: the command pipe, the files Corvane keeps, its reload mail and its core log; or prints
// what Corvane reads from the files the server wrote.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alias_file.h"
#include "command_handler.h"
#include "command_server.h"
#include "core_log.h"
#include "installation.h"
#include "mailbox_report.h"
#include "modules.h"
#include "options.h"
#include "platform/files.h"
#include "platform/pipes.h"
#include "platform/stop_signals.h"
#include "reload_watcher.h"

namespace {

// Set by a stop signal or by command 101; the main thread waits for it.
class StopRequest {
public:
    void Request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        changed_.notify_all();
    }
    // True once requested; false when the time ran out first.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return requested_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
};

int Serve(const standin::Options& options, StopRequest& stop) {
    const platform::Files files;
    std::string error;
    const auto installation = standin::ReadInstallation(files, options.folder, error);
    if (!installation) {
        std::cerr << "corvane-standin: " << error << '\n';
        return 1;
    }
    const corvane::CorvaneSettings& settings = installation->settings;
    standin::CoreLog log(files, settings.Logs.core);
    // Corvane keeps its queue folder; the server drops the reload message there.
    if (!files.FolderExists(settings.MailQueueDir)) files.CreateFolder(settings.MailQueueDir);

    std::unique_ptr<platform::PipeServer> pipe;
    if (const int code = platform::ListenOnPipe(installation->pipe_name, pipe); code != 0) {
        std::cerr << "corvane-standin: cannot serve the pipe " << platform::PipePath(installation->pipe_name)
                  << ", error " << code << '\n';
        return 1;
    }
    standin::Modules modules(standin::StartStates(installation->loaded_protocols, options.modules));
    standin::CommandHandler handler(files, *installation, modules, log, options);
    standin::CommandServer server(*pipe, handler, options.delay_ms, [&stop] { stop.Request(); });
    log.Write("Corvane " + options.version + " (stand-in) started for " + settings.HostName);
    std::thread serving([&server] { server.Run(); });
    std::cout << "Listening on " << platform::PipePath(installation->pipe_name) << std::endl;

    {
        const standin::ReloadWatcher watcher(files, *installation, log);
        // A stand-in whose installation was removed (a test's or a demo's copy) has nothing left to play.
        while (!stop.WaitFor(std::chrono::seconds(1))) {
            if (!files.FolderExists(settings.CorvaneDir)) {
                std::cerr << "corvane-standin: the installation folder is gone\n";
                break;
            }
        }
        server.Stop();
        serving.join();
    }
    if (files.FolderExists(settings.CorvaneDir))
        log.Write("Corvane " + options.version + " (stand-in) stopped");
    return 0;
}

// --show-mailbox and --show-aliases: what Corvane would read back from the files the server wrote.
int Show(const standin::Options& options) {
    const platform::Files files;
    std::string error;
    const auto installation = standin::ReadInstallation(files, options.folder, error);
    if (!installation) {
        std::cerr << "corvane-standin: " << error << '\n';
        return 1;
    }
    const auto report = options.show_mailbox
                            ? standin::ShowMailbox(files, installation->settings, *options.show_mailbox)
                            : standin::ShowAliases(files, installation->alias_file);
    if (!report) {
        std::cerr << "corvane-standin: "
                  << (options.show_mailbox ? "no mailbox " + *options.show_mailbox
                                           : "cannot read the alias file " + installation->alias_file)
                  << '\n';
        return 1;
    }
    std::cout << *report << std::flush;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = standin::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "corvane-standin: " << error << '\n' << standin::kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << standin::kUsage;
        return 0;
    }
    if (options->show_mailbox || options->show_aliases) return Show(*options);
    // The only POSIX call outside the platform layer: the stand-in is built for POSIX alone.
    if (!options->pipe_dir.empty()) setenv("CORVANE_PIPE_DIR", options->pipe_dir.c_str(), 1);

    StopRequest stop;
    // Before any other thread, so that only its own thread takes the signals.
    const platform::StopSignals signals([&stop] { stop.Request(); });
    return Serve(*options, stop);
}
