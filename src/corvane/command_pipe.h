// The client of Corvane's command interface: a named pipe on the local machine, connected once a
// second on a thread of its own, with requests "id|command|parameter" and replies "id|status|data".
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "corvane/corvane_context.h"
#include "platform/pipes.h"
#include "text/named_error.h"

namespace corvane {

// "Invalid character in pipe name", "Cannot change servername if running".
class EPipe : public text::NamedError {
public:
    using text::NamedError::NamedError;
    std::string_view ClassName() const override { return "EPipe"; }
};

inline constexpr int kCommandShutdown = 101;
inline constexpr int kCommandFrameWindow = 104;
inline constexpr int kCommandPause = 501;
inline constexpr int kCommandUnpause = 502;
inline constexpr int kCommandStatus = 504;
inline constexpr int kCommandNewUser = 601;
inline constexpr int kCommandPassword = 602;
inline constexpr int kCommandAlias = 701;

// What a page says of a command Corvane did not answer within the wait: it was sent, and a
// stalled Corvane that wakes up carries it out then.
inline constexpr std::string_view kSentNotConfirmed =
    "sent, not confirmed: Corvane may still carry it out when it answers again";

// What became of a change: done (in the files, or answered by Corvane), failed, or sent to
// Corvane's command interface without an answer within the wait.
enum class ChangeOutcome { kDone, kFailed, kUnconfirmed };

// The pipe's name and server; the thread that connects and reads is TPipeClientWrapper's.
class TPipeClient {
public:
    // Throws EPipe for a name with a backslash.
    explicit TPipeClient(std::string_view name);

    const std::string& PipeName() const { return pipe_name_; }
    const std::string& ServerName() const { return server_name_; }
    // Throws EPipe while running; a name other than "." names a remote machine, which only
    // Windows reaches.
    void SetServerName(std::string_view server, bool running);

private:
    std::string pipe_name_;  // "\\.\pipe\" + name
    std::string server_name_ = ".";
};

class TPipeClientWrapper {
public:
    // Starts connecting at once, and again every second while Corvane's daemon is not there.
    TPipeClientWrapper(CorvaneContext& context, std::string_view pipe_name,
                       std::string_view server_name = {});
    ~TPipeClientWrapper();
    TPipeClientWrapper(const TPipeClientWrapper&) = delete;
    TPipeClientWrapper& operator=(const TPipeClientWrapper&) = delete;

    bool Connected() const { return connected_.load(); }

    // Writes the request; when not connected logs "Command failed - command interface is down".
    void SendCommand(int command, std::int64_t request_id, std::optional<std::string_view> parameter = {});
    // The reply to request_id, taken out of the reply table (an empty text when Corvane's reply
    // held no data); nothing when none came within about 2.5 seconds, or the command could not be
    // sent. Returns as soon as the reply is there.
    std::optional<std::string> WaitReply(std::int64_t request_id);
    // A fresh random request id, 0 to 2147483646.
    static std::int64_t NewRequestId();
    // Whether a reply of WaitReply is Corvane's refusal: its status was not 0.
    static bool IsRefusal(std::string_view reply) { return reply.starts_with(kRefusalMark); }
    static constexpr std::string_view kRefusalMark = "Error: ";

    // Ends the connection and the thread; the destructor calls it.
    void Stop();

    // How long WaitReply waits, and how long an unclaimed reply is kept.
    static constexpr std::chrono::milliseconds kReplyWait{2500};
    static constexpr std::chrono::seconds kUnclaimedReplyLife{60};

private:
    struct Reply {
        std::string key;
        std::string value;
        std::chrono::steady_clock::time_point arrived;
    };

    void Run();
    void OnConnect(platform::PipeConnection& connection);
    void OnDisconnect();
    void OnError(const platform::SystemError& error);
    void OnMessage(std::string_view message);

    CorvaneContext& context_;
    TPipeClient client_;
    std::atomic<bool> connected_{false};
    std::atomic<std::int64_t> frame_request_id_{-1};

    std::mutex mutex_;                 // guards connection_, stopping_, the reply table and the waiters
    std::condition_variable changed_;  // wakes the reader thread between connection attempts
    std::multimap<std::string, std::condition_variable*> waiters_;  // by request id
    std::shared_ptr<platform::PipeConnection> connection_;
    bool stopping_ = false;
    std::deque<Reply> reply_table_;
    std::thread thread_;
};

}  // namespace corvane
