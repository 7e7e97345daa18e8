// Corvane's Maiser for the one mail the server sends it: "reload.101" in the mail queue, which
// asks, under the Maiser password, that the users be read again. Looked for at once and then
// every second, on a thread of its own.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core_log.h"
#include "installation.h"
#include "platform/files.h"

namespace standin {

class ReloadWatcher {
public:
    ReloadWatcher(const platform::Files& files, const Installation& installation, CoreLog& log);
    ~ReloadWatcher();
    ReloadWatcher(const ReloadWatcher&) = delete;
    ReloadWatcher& operator=(const ReloadWatcher&) = delete;

private:
    void Run();
    // Carries out and deletes the message, if there is one.
    void CheckQueue();

    const platform::Files& files_;
    const Installation& installation_;
    CoreLog& log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace standin
