// Corvane on Windows: the command pipe and the files, the frame window with its module dialogs,
// and optionally the service; until command 101, menu command 111, the service's stop or the
// removal of the installation.
#include <windows.h>

#include <iostream>
#include <mutex>
#include <thread>

#include "corvane_controls.h"
#include "corvane_service.h"
#include "frame_window.h"
#include "play.h"
#include "standin.h"
#include "stop_request.h"

namespace standin {
namespace {

// The stand-in that runs now, for the service's pause and continue, which the manager's thread
// carries out; none before it started and after it stopped.
class RunningStandin {
public:
    void Set(Standin* standin) {
        std::lock_guard lock(mutex_);
        standin_ = standin;
    }
    template <typename Action>
    void With(Action action) {
        std::lock_guard lock(mutex_);
        if (standin_) action(*standin_);
    }

private:
    std::mutex mutex_;
    Standin* standin_ = nullptr;
};

// Serves on the calling thread, whose messages it runs, until its quit message; the exit status.
int Serve(const Options& options, RunningStandin& running) {
    // The thread's message queue exists before another thread can post the quit message to it.
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const DWORD thread = GetCurrentThreadId();
    const auto quit = [thread] { PostThreadMessageA(thread, WM_QUIT, 0, 0); };

    const platform::Files files;
    std::string error;
    std::unique_ptr<Standin> standin = Standin::Start(files, options, quit, error);
    std::unique_ptr<FrameWindow> window;
    if (standin && options.layout != WindowLayout::kNone) {
        window = FrameWindow::Create(*standin, options.layout, options.visible, error);
        if (!window) standin.reset();
    }
    if (!standin) {
        std::cerr << "corvane-standin: " << error << std::endl;
        return 1;
    }
    running.Set(standin.get());
    std::cout << "Listening on " << standin->PipePath() << std::endl;

    StopRequest done;
    std::thread watching([&] {
        while (!done.WaitFor(std::chrono::seconds(1))) {
            if (!standin->InstallationExists()) {
                std::cerr << "corvane-standin: the installation folder is gone" << std::endl;
                quit();
                return;
            }
        }
    });
    // The pipe and the files go on meanwhile, on threads of their own.
    if (options.hang_ms > 0) Sleep(static_cast<DWORD>(options.hang_ms));
    RunMessageLoop();
    done.Request();
    watching.join();
    running.Set(nullptr);
    window.reset();
    standin.reset();
    return 0;
}

}  // namespace

std::string DefaultFolder() {
    const std::string program = platform::ExecutablePath();
    const std::size_t separator = program.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : program.substr(0, separator + 1);
}

int Play(const Options& options) {
    RunningStandin running;
    if (options.service_name.empty()) return Serve(options, running);

    const ServiceRequests requests{
        [&running] { running.With([](Standin& s) { ServicePause(s.modules(), s.log()); }); },
        [&running] { running.With([](Standin& s) { ServiceContinue(s.modules(), s.log()); }); },
    };
    std::string error;
    if (!RunCorvaneService(
            options.service_name, requests, [&] { return Serve(options, running); }, error)) {
        std::cerr << "corvane-standin: " << error << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace standin
