// The listener.
#include "http/http_daemon.h"

#include <thread>

#include "http/response.h"

namespace http {

std::shared_ptr<TTCPHttpDaemon> TTCPHttpDaemon::Create() {
    return std::shared_ptr<TTCPHttpDaemon>(new TTCPHttpDaemon());
}

void TTCPHttpDaemon::Start() {
    auto setup = std::make_shared<WorkerSetup>();
    setup->handler = Handler;
    setup->limits = Limits;
    setup->clock = Clock ? Clock : std::make_shared<platform::SystemClock>();
    setup->report_error = ReportError;
    setup_ = std::move(setup);
    pool_ = WorkerPool::Create();

    // Bound before the thread starts, so that whoever logs "listening" next is telling the truth.
    // The socket layer hands the system whole seconds, so this asks for a linger time of 0.
    sock_.SetLinger(true, 10);
    sock_.Bind(IP, std::to_string(Port));
    if (sock_.LastError == 0) sock_.Listen();
    const int result = sock_.LastError;
    if (result == 0) bound_port_ = sock_.GetLocalSinPort();
    {
        std::lock_guard lock(mutex_);
        listen_result_ = result;
    }
    std::thread([self = shared_from_this()] { self->Execute(); }).detach();
}

void TTCPHttpDaemon::Terminate() {
    terminated_ = true;
    changed_.notify_all();
    // A connection of our own ends the accept wait at once instead of at the end of its second.
    const int port = bound_port_.load();
    if (port == 0) return;
    platform::ResolvedAddress address;
    if (platform::ResolveAddress(IP == "0.0.0.0" ? "127.0.0.1" : IP, std::to_string(port), true, address) !=
        0)
        return;
    platform::SocketHandle wake = platform::kInvalidSocket;
    if (platform::CreateStreamSocket(address.family, wake) != 0) return;
    platform::Connect(wake, address);
    platform::CloseSocket(wake);
}

bool TTCPHttpDaemon::WaitFor(int timeout_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return ended_; });
}

std::optional<int> TTCPHttpDaemon::WaitListening(int timeout_ms) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                      [this] { return listen_result_.has_value(); });
    return listen_result_;
}

void TTCPHttpDaemon::Execute() {
    const int result = listen_result_.value_or(-1);
    while (!terminated_) {
        if (result != 0) {
            // Nothing to accept on: wait out the second as the accept wait would.
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::seconds(1), [this] { return terminated_.load(); });
            continue;
        }
        if (!sock_.CanRead(1000)) continue;
        const platform::SocketHandle connection = sock_.Accept();
        if (sock_.LastError != 0) continue;
        if (terminated_) {
            platform::CloseSocket(connection);
            break;
        }
        Serve(connection);
    }

    sock_.Release();
    pool_->Retire();
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

void TTCPHttpDaemon::Serve(platform::SocketHandle connection) {
    // Accepted connections inherit the listener's linger time of 0, which would reset each
    // connection at close and could throw away the end of a response still on its way; a worker
    // closes gracefully instead.
    platform::SetLinger(connection, false, 0);
    if (open_connections_->load() >= Limits.MaxConnections) {
        RefuseConnection(connection);
        return;
    }
    ++*open_connections_;
    const bool started = pool_->Run([connection, setup = setup_, open = open_connections_] {
        {
            TTCPHttpThrd worker(connection, setup);
            worker.Execute();
        }
        --*open;
    });
    if (!started) {
        --*open_connections_;
        RefuseConnection(connection);
    }
}

void TTCPHttpDaemon::RefuseConnection(platform::SocketHandle connection) {
    const std::string page = ErrorPage("503. Too many connections");
    const std::string response = ResponseHead(503, {}, true, page.size(), {}, setup_->clock->Now()) + page;
    std::size_t sent = 0;
    platform::Send(connection, response.data(), response.size(), sent);
    platform::ShutdownSend(connection);
    platform::CloseSocket(connection);
}

}  // namespace http
