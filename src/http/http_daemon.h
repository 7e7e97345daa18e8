// The listener: accepts connections and serves each one on a thread of its own.
//
// A thread that has served a connection goes back to the socket and takes the next one itself, so
// under load a connection needs neither a new thread nor a hand-over between threads. Every idle
// thread waits in the system's accept, which wakes one of them a connection (where it can, only
// once the request has arrived). A new thread starts only when every thread is serving, so a
// connection never waits behind a busy one, as with a thread per connection. Threads that stay
// idle end after a while, as long as another waits at the socket.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "http/block_socket.h"
#include "http/client_slots.h"
#include "http/delayed_answers.h"
#include "http/http_thrd.h"

namespace http {

class TTCPHttpDaemon : public std::enable_shared_from_this<TTCPHttpDaemon> {
public:
    // Suspended, with Port 80 and IP "0.0.0.0"; configure it, then Start.
    static std::shared_ptr<TTCPHttpDaemon> Create();

    int Port = 80;
    std::string IP = "0.0.0.0";
    RequestHandler Handler;
    RequestLimits Limits;
    std::shared_ptr<const platform::Clock> Clock;
    std::function<void(std::string_view)> ReportError;
    // Set for HTTPS: the listener then serves only TLS connections.
    std::shared_ptr<const platform::TlsServerContext> Tls;
    std::shared_ptr<ServerCounters> Counters;  // none: nothing is counted

    // Binds and listens, then starts accepting on a thread of its own, which keeps the object
    // alive. A bind or listen failure is not raised: the thread then waits without accepting.
    void Start();
    // Asks the listener to stop accepting; it closes its socket within about a second. Requests
    // being served finish on their own.
    void Terminate();
    // Waits up to timeout_ms for the listener to have stopped accepting; false when it has not.
    bool WaitFor(int timeout_ms);

    // The outcome of bind and listen once Start ran (within timeout_ms): a success when listening,
    // else why not; nothing when Start has not run.
    std::optional<platform::Result<void>> WaitListening(int timeout_ms);
    int BoundPort() const { return bound_port_.load(); }
    // Connections being served (those whose answer is held back hold no worker and are not).
    int OpenConnections() const { return busy_.load(); }
    // Connections whose answer is held back, with no worker.
    std::size_t DelayedAnswersWaiting() const { return delayed_answers_->Waiting(); }
    int ThreadCount() const { return threads_.load(); }

    // How long an accept waits before its thread looks whether it should stop or end.
    static constexpr int kAcceptWaitMs = 1000;
    // How long the system holds back a connection that has sent nothing yet.
    static constexpr int kDeferAcceptSeconds = 1;
    // A thread that waited this long at the socket without a connection ends, if another waits too.
    static constexpr int kRestSecondsBeforeEnd = 10;

private:
    TTCPHttpDaemon() = default;
    // Sets the listening socket up for its workers: what each connection inherits, and how accept waits.
    platform::Result<void> PrepareListener();
    // Starts a thread that counts as waiting at the socket from now on.
    bool StartThread();
    void AcceptLoop();
    void FailedLoop();
    // Waits at the socket for a connection, kAcceptWaitMs at most (kWouldBlock then).
    platform::Result<platform::Socket> AcceptNext(platform::SocketAddress& peer);
    // Takes an idle thread away from the socket for good, unless it is the last one there.
    bool LeaveSocket();
    // Serves the connection unless the listener or its peer address has no slot left for it.
    void ServeOrRefuse(platform::Socket connection, const platform::SocketAddress& peer);
    // True when the connection's answer was queued to be sent later: it is still open, and holds
    // its address's slot until it closes.
    bool Serve(platform::Socket connection, const platform::SocketAddress& peer);
    void RefuseConnection(platform::Socket connection);
    // Closes the listening socket once, after the stop was asked for.
    void CloseListener();

    TTCPBlockSocket sock_;
    std::shared_ptr<const WorkerSetup> setup_;
    std::atomic<bool> terminated_{false};
    std::atomic<int> bound_port_{0};
    std::atomic<int> threads_{0};        // threads of this listener, whatever they do
    std::atomic<int> accepting_{0};      // threads at the socket (or about to be)
    std::atomic<int> busy_{0};           // connections being served
    std::atomic<bool> trim_due_{false};  // a thread ended since the heap was last trimmed
    ClientSlots client_slots_;
    const std::shared_ptr<DelayedAnswers> delayed_answers_ = DelayedAnswers::Create();

    // Held shared while a thread uses the listening socket, exclusively to close it.
    std::shared_mutex socket_use_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<platform::Result<void>> listen_result_;
    bool ended_ = false;
};

}  // namespace http
