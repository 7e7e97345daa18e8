// Corvane's process as the stand-in plays it, apart from its windows: the installation's settings,
// the core log, the modules, the command pipe served on a thread of its own and the reload mail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "command_handler.h"
#include "command_server.h"
#include "core_log.h"
#include "installation.h"
#include "modules.h"
#include "options.h"
#include "platform/files.h"
#include "platform/pipes.h"
#include "reload_watcher.h"

namespace standin {

class Standin {
public:
    // Reads the installation of options.folder and claims its pipe; nothing, with the reason, when
    // either fails. on_shut_down runs once the reply to command 101 went out, on a pipe thread.
    static std::unique_ptr<Standin> Start(const platform::Files& files, const Options& options,
                                          std::function<void()> on_shut_down, std::string& error);
    // Ends the pipe and the reload watcher, and logs the stop while the installation is there.
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    const Installation& installation() const { return installation_; }
    Modules& modules() { return modules_; }
    CoreLog& log() { return log_; }
    // "\\.\pipe\NAME" on Windows, the socket's path on POSIX.
    std::string PipePath() const;
    // A test's or a demo's copy that was removed leaves the stand-in nothing to play.
    bool InstallationExists() const;

private:
    Standin(const platform::Files& files, Installation installation, const Options& options,
            std::unique_ptr<platform::PipeServer> pipe, std::function<void()> on_shut_down);

    const platform::Files& files_;
    const Options& options_;
    const Installation installation_;
    CoreLog log_;
    Modules modules_;
    CommandHandler handler_;
    std::unique_ptr<platform::PipeServer> pipe_;
    CommandServer server_;
    std::thread serving_;
    std::optional<ReloadWatcher> watcher_;  // from the start line of the log to its stop line
};

}  // namespace standin
