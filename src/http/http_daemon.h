// The listener: accepts connections and serves each one on a thread of its own.
//
// A thread that has served a connection takes the next one that is already waiting itself, so
// under load a connection needs neither a new thread nor a hand-over between threads. When none
// waits, at most kAcceptors threads wait at the socket by turns and the others rest until a turn
// is free. A new thread starts only when every thread is serving, so a connection never waits
// behind a busy one, as with a thread per connection. Resting threads end after a while.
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

    // Threads waiting at the socket at once; more would only contend for it.
    static constexpr int kAcceptors = 2;
    // A thread that rested this long without a turn ends, if others are left.
    static constexpr int kRestSecondsBeforeEnd = 10;

private:
    TTCPHttpDaemon() = default;
    bool StartThread();
    void AcceptLoop();
    void FailedLoop();
    // Waits for a turn at the socket; false when the thread should end instead.
    bool TakeTurn();
    // A connection that is already waiting; kWouldBlock when none is.
    platform::Result<platform::Socket> AcceptWaiting();
    // Waits at the socket for a connection during a turn, and gives the turn back.
    platform::Result<platform::Socket> AcceptAtTurn();
    // Serves the connection unless the listener or its peer address has no slot left for it.
    void ServeOrRefuse(platform::Socket connection);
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
    std::atomic<int> busy_{0};           // connections being served
    std::atomic<bool> trim_due_{false};  // a thread ended since the heap was last trimmed
    ClientSlots client_slots_;
    const std::shared_ptr<DelayedAnswers> delayed_answers_ = DelayedAnswers::Create();

    std::mutex turn_mutex_;
    std::condition_variable turn_free_;
    int accepting_ = 0;  // threads at the socket
    int resting_ = 0;    // threads waiting for a turn

    // Held shared while a thread uses the listening socket, exclusively to close it.
    std::shared_mutex socket_use_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<platform::Result<void>> listen_result_;
    bool ended_ = false;
};

}  // namespace http
