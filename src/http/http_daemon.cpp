// The listener.
#include "http/http_daemon.h"

#include <thread>

#include "http/response.h"
#include "platform/memory.h"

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
    setup->tls = Tls;
    setup_ = std::move(setup);

    // Bound before any thread starts, so that whoever logs "listening" next is telling the truth.
    // The socket layer hands the system whole seconds, so this asks for a linger time of 0.
    sock_.SetLinger(true, 10);
    // A restart must not wait for the connections it just closed to leave TIME_WAIT.
    sock_.AllowRebind();
    sock_.Bind(IP, std::to_string(Port));
    if (sock_.LastError == 0) sock_.Listen();
    // Threads look for a waiting connection without blocking, and wait for one by turns.
    if (sock_.LastError == 0) sock_.LastError = platform::SetNonBlocking(sock_.Handle(), true);
    const int result = sock_.LastError;
    if (result == 0) bound_port_ = sock_.GetLocalSinPort();
    {
        std::lock_guard lock(mutex_);
        listen_result_ = result;
    }
    if (result != 0) {
        std::thread([self = shared_from_this()] { self->FailedLoop(); }).detach();
        return;
    }
    if (!StartThread()) CloseListener();
}

bool TTCPHttpDaemon::StartThread() {
    ++threads_;
    try {
        std::thread([self = shared_from_this()] { self->AcceptLoop(); }).detach();
        return true;
    } catch (const std::system_error&) {
        --threads_;
        return false;
    }
}

void TTCPHttpDaemon::Terminate() {
    {
        std::lock_guard lock(turn_mutex_);
        terminated_ = true;
    }
    turn_free_.notify_all();
    {
        // A waiter that checked terminated_ just before it was set is asleep by the time this lock
        // is taken, so the notification cannot fall between its check and its sleep.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
    // A connection of our own wakes each thread at the socket at once instead of within its second.
    const int port = bound_port_.load();
    if (port == 0) return;
    platform::ResolvedAddress address;
    if (platform::ResolveAddress(IP == "0.0.0.0" ? "127.0.0.1" : IP, std::to_string(port), true, address) !=
        0)
        return;
    for (int i = 0; i < kAcceptors; ++i) {
        platform::SocketHandle wake = platform::kInvalidSocket;
        if (platform::CreateStreamSocket(address.family, wake) != 0) return;
        platform::Connect(wake, address);
        platform::CloseSocket(wake);
    }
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

void TTCPHttpDaemon::FailedLoop() {
    // Nothing to accept on: wait until asked to stop, as the accept loop would.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return terminated_.load(); });
    ended_ = true;
    lock.unlock();
    changed_.notify_all();
}

bool TTCPHttpDaemon::TakeTurn() {
    std::unique_lock lock(turn_mutex_);
    while (!terminated_ && accepting_ >= kAcceptors) {
        ++resting_;
        const bool turn = turn_free_.wait_for(lock, std::chrono::seconds(kRestSecondsBeforeEnd),
                                              [this] { return terminated_ || accepting_ < kAcceptors; });
        --resting_;
        if (!turn) return false;  // not needed for a while: the turns are taken by others
    }
    if (terminated_) return false;
    ++accepting_;
    return true;
}

platform::SocketHandle TTCPHttpDaemon::AcceptWaiting(int& error) {
    platform::SocketHandle connection = platform::kInvalidSocket;
    std::shared_lock use(socket_use_);
    error = terminated_ ? platform::wsa::kInterrupted : platform::Accept(sock_.Handle(), connection);
    return connection;
}

platform::SocketHandle TTCPHttpDaemon::AcceptAtTurn(int& error) {
    platform::SocketHandle connection = platform::kInvalidSocket;
    {
        std::shared_lock use(socket_use_);
        bool ready = false;
        // A second at most, so that a stop is seen within one.
        error =
            terminated_ ? platform::wsa::kInterrupted : platform::WaitReadable(sock_.Handle(), 1000, ready);
        if (error == 0)
            error = ready ? platform::Accept(sock_.Handle(), connection) : platform::wsa::kWouldBlock;
    }
    if (error == platform::wsa::kWouldBlock && trim_due_.exchange(false)) platform::ReturnFreedMemory();
    bool start_thread = false;
    {
        std::lock_guard lock(turn_mutex_);
        --accepting_;
        // The socket must not be left without a waiting thread while this one serves.
        if (error == 0 && accepting_ == 0) {
            if (resting_ > 0) {
                turn_free_.notify_one();
            } else {
                start_thread = true;
            }
        }
    }
    // When no thread can be started, this connection is served all the same and the next ones wait.
    if (start_thread) StartThread();
    return connection;
}

void TTCPHttpDaemon::AcceptLoop() {
    bool served = false;
    for (;;) {
        int error = 0;
        platform::SocketHandle connection = platform::kInvalidSocket;
        // Straight after serving, a connection already waiting is taken without waiting for a turn.
        if (served) connection = AcceptWaiting(error);
        if (!served || error == platform::wsa::kWouldBlock) {
            if (!TakeTurn()) break;
            connection = AcceptAtTurn(error);
        }
        served = false;
        if (terminated_) {
            if (error == 0) platform::CloseSocket(connection);
            break;
        }
        if (error == platform::wsa::kWouldBlock) continue;
        if (error != 0) {
            // Accept errors are ignored; a pause keeps a lasting one (no descriptors left) from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        served = true;
        ServeOrRefuse(connection);
    }
    // Once per thread, not per connection: setting up the library's random generators for the
    // thread again costs about what the handshake's signature does. A resting thread ends, or is
    // woken at a stop, so none keeps them when the program ends.
    if (setup_->tls) platform::ReleaseThreadTlsState();
    CloseListener();
    --threads_;
    // What this thread's connections needed at a peak is not needed now; but the thread's own
    // cache of freed blocks goes back to the heap only after it ended, so an idle turn gives it
    // back to the system.
    trim_due_ = true;
}

void TTCPHttpDaemon::CloseListener() {
    if (!terminated_ && threads_.load() > 0) return;
    std::unique_lock use(socket_use_);
    std::lock_guard lock(mutex_);
    if (ended_) return;
    sock_.Release();
    ended_ = true;
    changed_.notify_all();
}

void TTCPHttpDaemon::ServeOrRefuse(platform::SocketHandle connection) {
    // Counted and tested in one step: threads accepting at once cannot pass the limit together.
    if (busy_.fetch_add(1) >= Limits.MaxConnections) {
        --busy_;
        return RefuseConnection(connection);
    }
    platform::SocketAddress peer;
    platform::PeerAddress(connection, peer);
    if (client_slots_.Take(peer.ip, Limits.MaxConnectionsPerClient)) {
        // A held-back answer gives its address's slot back when its connection closes.
        if (!Serve(connection, peer)) client_slots_.Give(peer.ip);
    } else {
        RefuseConnection(connection);
    }
    --busy_;
}

bool TTCPHttpDaemon::Serve(platform::SocketHandle connection, const platform::SocketAddress& peer) {
    // Accepted connections inherit the listener's linger time of 0, which would reset each
    // connection at close and could throw away the end of a response still on its way; a worker
    // closes gracefully instead.
    platform::SetLinger(connection, false, 0);
    TTCPHttpThrd worker(connection, peer, setup_);
    worker.Execute();
    auto deferred = worker.TakeDeferredAnswer();
    if (!deferred) return false;
    std::string answer = std::move(deferred->bytes);
    const platform::SocketHandle held = worker.Sock.DetachWithAnswer(answer);
    if (answer.empty()) {
        platform::CloseSocket(held);
        return false;
    }
    // It still counts against its address's connections, so one address cannot fill the queue;
    // but not against MaxConnections, which bounds the workers: the queue has its own bound, and
    // held answers from many addresses must not shut out everyone else.
    auto release = [self = shared_from_this(), ip = peer.ip] { self->client_slots_.Give(ip); };
    if (delayed_answers_->Queue(held, std::move(answer), deferred->delay_ms, std::move(release))) return true;
    // No room to hold it: the client gets no answer, which tells it nothing either.
    platform::CloseSocket(held);
    return false;
}

void TTCPHttpDaemon::RefuseConnection(platform::SocketHandle connection) {
    platform::SetLinger(connection, false, 0);
    // A TLS client could not read a plain answer, and a handshake for a refusal would cost what
    // the refusal saves: it is closed at once.
    if (setup_->tls) {
        platform::CloseSocket(connection);
        return;
    }
    const std::string page = ErrorPage("503. Too many connections");
    const std::string response =
        ResponseHead(503, ErrorPageHeaders(), page.size(), {}, setup_->clock->Now()) + page;
    std::size_t sent = 0;
    platform::Send(connection, response.data(), response.size(), sent);
    platform::ShutdownSend(connection);
    platform::CloseSocket(connection);
}

}  // namespace http
