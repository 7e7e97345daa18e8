// Starting and stopping the stand-in's parts in their order.
#include "standin.h"

namespace standin {

std::unique_ptr<Standin> Standin::Start(const platform::Files& files, const Options& options,
                                        std::function<void()> on_shut_down, std::string& error) {
    auto installation = ReadInstallation(files, options.folder, error);
    if (!installation) return nullptr;
    // Corvane keeps its queue folder; the server drops the reload message there.
    const std::string& queue = installation->settings.MailQueueDir;
    // One that cannot be made shows when the reload message cannot be found there.
    if (!files.FolderExists(queue)) platform::IgnoreFailure(files.CreateFolder(queue));

    // Windows refuses a second server of a pipe name, but Wine 8 lets it through; a pipe that
    // answers has its server already.
    if (platform::OpenPipe(installation->pipe_name).ok()) {
        error = "cannot serve the pipe " + platform::PipePath(installation->pipe_name) +
                ": another Corvane serves it";
        return nullptr;
    }
    platform::Result<std::unique_ptr<platform::PipeServer>> pipe =
        platform::ListenOnPipe(installation->pipe_name);
    if (!pipe.ok()) {
        error = "cannot serve the pipe " + platform::PipePath(installation->pipe_name) + ", error " +
                std::to_string(pipe.Error().code);
        return nullptr;
    }
    return std::unique_ptr<Standin>(new Standin(files, std::move(*installation), options,
                                                std::move(pipe).Value(), std::move(on_shut_down)));
}

Standin::Standin(const platform::Files& files, Installation installation, const Options& options,
                 std::unique_ptr<platform::PipeServer> pipe, std::function<void()> on_shut_down)
    : files_(files),
      options_(options),
      installation_(std::move(installation)),
      log_(files_, installation_.settings.Logs.core),
      modules_(StartStates(installation_.loaded_protocols, options.modules)),
      handler_(files_, installation_, modules_, log_, options_),
      pipe_(std::move(pipe)),
      server_(*pipe_, handler_, options.delay_ms, std::move(on_shut_down)) {
    log_.Write("Corvane " + options_.version + " (stand-in) started for " + installation_.settings.HostName);
    serving_ = std::thread([this] { server_.Run(); });
    watcher_.emplace(files_, installation_, log_);
}

Standin::~Standin() {
    server_.Stop();
    serving_.join();
    watcher_.reset();
    if (InstallationExists()) log_.Write("Corvane " + options_.version + " (stand-in) stopped");
}

std::string Standin::PipePath() const {
    return platform::PipePath(installation_.pipe_name);
}

bool Standin::InstallationExists() const {
    return files_.FolderExists(installation_.settings.CorvaneDir);
}

}  // namespace standin
