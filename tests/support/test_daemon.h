// A command interface daemon for tests: a real pipe server that answers each request with what
// the test's function returns.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/pipes.h"

namespace testing_support {

inline std::string UniquePipeName() {
    static std::atomic<int> counter{0};
    return "corvane-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter++) +
           ".corvane.commandPipe";
}

// Answers each request with what the function returns (nothing: no reply).
class TestDaemon {
public:
    using Answer = std::function<std::optional<std::string>(std::string_view request)>;

    TestDaemon(std::string name, Answer answer) : answer_(std::move(answer)) {
        platform::Result<std::unique_ptr<platform::PipeServer>> listening = platform::ListenOnPipe(name);
        EXPECT_TRUE(listening.ok()) << platform::Describe(listening.Error());
        if (!listening.ok()) return;
        server_ = std::move(listening).Value();
        thread_ = std::thread([this] {
            for (platform::Result<std::unique_ptr<platform::PipeConnection>> client = server_->Accept();
                 client.ok(); client = server_->Accept()) {
                std::shared_ptr<platform::PipeConnection> connection = std::move(client).Value();
                {
                    // Known before its thread runs, so Close stops every reader it then waits for;
                    // one accepted while Close runs is stopped at once.
                    std::lock_guard lock(mutex_);
                    if (closing_) connection->Stop();
                    connections_.push_back(connection);
                }
                clients_.push_back(std::thread([this, connection] {
                    for (platform::Result<std::string> message = connection->ReadMessage(); message.ok();
                         message = connection->ReadMessage()) {
                        if (auto reply = answer_(message.Value()))
                            platform::IgnoreFailure(connection->Write(*reply));
                    }
                }));
            }
        });
    }
    ~TestDaemon() { Close(); }

    void Close() {
        if (!server_) return;
        server_->Stop();
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            for (auto& connection : connections_)
                connection->Stop();
        }
        thread_.join();
        for (auto& client : clients_)
            client.join();
        // The last references go, and with them the connections: the client sees them close.
        connections_.clear();
        clients_.clear();
        server_.reset();
    }

private:
    Answer answer_;
    std::unique_ptr<platform::PipeServer> server_;
    std::thread thread_;
    std::vector<std::thread> clients_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<platform::PipeConnection>> connections_;
    bool closing_ = false;
};

inline std::string IdOf(std::string_view request) {
    return std::string(request.substr(0, request.find('|')));
}
inline std::string CommandOf(std::string_view request) {
    const auto rest = request.substr(request.find('|') + 1);
    return std::string(rest.substr(0, rest.find('|')));
}

}  // namespace testing_support
