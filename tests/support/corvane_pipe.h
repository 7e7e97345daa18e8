// Corvane's command interface for tests: a TestDaemon answers, and the context's pipe client is
// connected to it for as long as this object lives.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "corvane/command_pipe.h"
#include "support/test_daemon.h"

namespace testing_support {

class CorvanePipe {
public:
    // pipe_dir holds the pipe's socket on POSIX.
    CorvanePipe(corvane::CorvaneContext& context, const std::string& pipe_dir, TestDaemon::Answer answer)
        : context_(context) {
#ifndef _WIN32
        setenv("CORVANE_PIPE_DIR", pipe_dir.c_str(), 1);
#else
        (void)pipe_dir;
#endif
        const std::string name = UniquePipeName();
        daemon_ = std::make_unique<TestDaemon>(name, std::move(answer));
        client_ = std::make_unique<corvane::TPipeClientWrapper>(context_, name);
        context_.pipe = client_.get();
        for (int i = 0; i < 300 && !client_->Connected(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(client_->Connected());
    }
    ~CorvanePipe() {
        context_.pipe = nullptr;
        client_.reset();
        daemon_.reset();
    }
    CorvanePipe(const CorvanePipe&) = delete;
    CorvanePipe& operator=(const CorvanePipe&) = delete;

private:
    corvane::CorvaneContext& context_;
    std::unique_ptr<TestDaemon> daemon_;
    std::unique_ptr<corvane::TPipeClientWrapper> client_;
};

// Records each request's command and parameter ("601|folder|name") and answers it with the text.
class RecordingAnswer {
public:
    explicit RecordingAnswer(std::string reply) : reply_(std::move(reply)) {}
    TestDaemon::Answer Answer() {
        return [this](std::string_view request) -> std::optional<std::string> {
            std::lock_guard lock(mutex_);
            requests_.emplace_back(request.substr(request.find('|') + 1));
            return IdOf(request) + "|0|" + reply_;
        };
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::string reply_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace testing_support
