// A listener on a loopback port of its own, with the handler a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/http_daemon.h"
#include "support/fake_clock.h"
#include "support/http_client.h"

namespace http_testing {

class RunningDaemon {
public:
    explicit RunningDaemon(http::RequestHandler handler, http::RequestLimits limits = {}) {
        clock_->SetDate(2026, 12, 6, 20, 45, 12, 60);
        daemon_ = http::TTCPHttpDaemon::Create();
        daemon_->IP = "127.0.0.1";
        daemon_->Port = testing_support::FreeLoopbackPort();
        daemon_->Handler = std::move(handler);
        daemon_->Limits = limits;
        daemon_->Clock = clock_;
        daemon_->ReportError = [this](std::string_view message) {
            std::lock_guard lock(mutex_);
            errors_.emplace_back(message);
        };
        daemon_->Start();
        const auto listening = daemon_->WaitListening(5000);
        EXPECT_TRUE(listening && listening->ok()) << "listener did not start";
    }
    ~RunningDaemon() {
        daemon_->Terminate();
        daemon_->WaitFor(5000);
        // The listener's threads are detached and may still be on their way out, holding the
        // daemon, whose error report points at this object: wait until they let it go.
        for (int i = 0; i < 1000 && daemon_.use_count() > 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    int port() const { return daemon_->Port; }
    http::TTCPHttpDaemon& daemon() { return *daemon_; }
    std::vector<std::string> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    std::shared_ptr<testing_support::FakeClock> clock_ = std::make_shared<testing_support::FakeClock>();
    std::shared_ptr<http::TTCPHttpDaemon> daemon_;
    mutable std::mutex mutex_;
    std::vector<std::string> errors_;
};

}  // namespace http_testing
