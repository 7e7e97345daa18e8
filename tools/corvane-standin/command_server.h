// Corvane's command pipe: any number of clients at once, each on a thread of its own, one reply
// message per request message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "command_handler.h"
#include "platform/pipes.h"

namespace standin {

class CommandServer {
public:
    // on_shut_down runs once the reply to command 101 went out.
    CommandServer(platform::PipeServer& pipe, CommandHandler& handler, int delay_ms,
                  std::function<void()> on_shut_down)
        : pipe_(pipe), handler_(handler), delay_ms_(delay_ms), on_shut_down_(std::move(on_shut_down)) {}
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Serves until Stop, then waits for every client's thread.
    void Run();
    // Ends the wait for clients and every connection; may be called from any thread.
    void Stop();

private:
    struct Client {
        std::shared_ptr<platform::PipeConnection> connection;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void Serve(Client& client);
    // Waits the reply delay; false when the server stops meanwhile.
    bool WaitDelay();

    platform::PipeServer& pipe_;
    CommandHandler& handler_;
    const int delay_ms_;
    const std::function<void()> on_shut_down_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::list<Client> clients_;  // a list, so a client stays where its thread found it
};

}  // namespace standin
