// The listener: accepts connections and gives each one a worker of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "http/block_socket.h"
#include "http/http_thrd.h"
#include "http/worker_pool.h"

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

    // Binds and listens, then starts the listener thread, which keeps the object alive until it
    // ends. A bind or listen failure is not raised: the thread then waits without accepting.
    void Start();
    // Asks the loop to end; it does within about a second.
    void Terminate();
    // Waits up to timeout_ms for the listener thread to end; false when it has not.
    bool WaitFor(int timeout_ms);

    // The outcome of bind and listen once Start ran (within timeout_ms): 0 when listening, else
    // the error code.
    std::optional<int> WaitListening(int timeout_ms);
    int BoundPort() const { return bound_port_.load(); }
    int OpenConnections() const { return open_connections_->load(); }

private:
    TTCPHttpDaemon() = default;
    void Execute();
    void Serve(platform::SocketHandle connection);
    void RefuseConnection(platform::SocketHandle connection);

    TTCPBlockSocket sock_;
    std::shared_ptr<const WorkerSetup> setup_;
    std::shared_ptr<WorkerPool> pool_;
    std::shared_ptr<std::atomic<int>> open_connections_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> terminated_{false};
    std::atomic<int> bound_port_{0};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<int> listen_result_;
    bool ended_ = false;
};

}  // namespace http
