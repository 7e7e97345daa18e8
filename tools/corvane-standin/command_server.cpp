// Accepting clients and answering their requests.
#include "command_server.h"

#include <chrono>
#include <iostream>

namespace standin {

void CommandServer::Run() {
    for (;;) {
        platform::Result<std::unique_ptr<platform::PipeConnection>> accepted = pipe_.Accept();
        if (accepted.Failed(platform::ErrorKind::kStopped)) break;
        if (!accepted.ok()) {
            std::cerr << "Accept failed with error " << accepted.Error().code << '\n';
            // A lasting failure must not turn into a busy loop.
            std::unique_lock lock(mutex_);
            if (stopped_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) break;
            continue;
        }
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        for (auto it = clients_.begin(); it != clients_.end();) {
            if (!it->done) {
                ++it;
                continue;
            }
            it->thread.join();
            it = clients_.erase(it);
        }
        Client& client = clients_.emplace_back();
        client.connection = std::move(accepted).Value();
        client.thread = std::thread([this, &client] { Serve(client); });
    }

    std::list<Client> leaving;
    {
        std::lock_guard lock(mutex_);
        leaving.swap(clients_);
    }
    for (auto& client : leaving)
        client.thread.join();
}

void CommandServer::Stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pipe_.Stop();
    for (auto& client : clients_) {
        if (client.connection) client.connection->Stop();
    }
    stopped_.notify_all();
}

void CommandServer::Serve(Client& client) {
    platform::PipeConnection& connection = *client.connection;
    for (platform::Result<std::string> request = connection.ReadMessage(); request.ok();
         request = connection.ReadMessage()) {
        const CommandHandler::Answer answer = handler_.Handle(request.Value());
        if (!WaitDelay()) break;
        // A client that went away learns nothing more; the next read ends this loop.
        if (answer.reply) platform::IgnoreFailure(connection.Write(*answer.reply));
        if (answer.shut_down) on_shut_down_();
        if (answer.disconnect) break;
    }
    // Closed now, so the client sees the end at once and not when the next client comes.
    {
        std::lock_guard lock(mutex_);
        client.connection.reset();
    }
    client.done = true;
}

bool CommandServer::WaitDelay() {
    std::unique_lock lock(mutex_);
    if (delay_ms_ > 0)
        stopped_.wait_for(lock, std::chrono::milliseconds(delay_ms_), [this] { return stopping_; });
    return !stopping_;
}

}  // namespace standin
