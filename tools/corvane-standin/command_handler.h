// One request of Corvane's command protocol, "id|command" or "id|command|parameter", carried out
// and answered with "id|status|data" (status "0" for success), or with the fault chosen.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "command_result.h"
#include "core_log.h"
#include "installation.h"
#include "modules.h"
#include "options.h"
#include "platform/files.h"

namespace standin {

class CommandHandler {
public:
    CommandHandler(const platform::Files& files, const Installation& installation, Modules& modules,
                   CoreLog& log, const Options& options)
        : files_(files), installation_(installation), modules_(modules), log_(log), options_(options) {}

    struct Answer {
        std::optional<std::string> reply;  // nothing: no reply goes out
        bool shut_down = false;            // once the reply went out
        bool disconnect = false;           // the connection is closed once the reply went out
    };

    // May be called from several threads at once.
    Answer Handle(std::string_view request);

private:
    CommandResult Carry(int command, std::optional<std::string_view> parameter, bool& shut_down);
    bool FaultApplies(int command) const;

    const platform::Files& files_;
    const Installation& installation_;
    Modules& modules_;
    CoreLog& log_;
    const Options& options_;
    std::mutex files_mutex_;  // one change of Corvane's files at a time
};

}  // namespace standin
