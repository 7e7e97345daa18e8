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
    setup->counters = Counters;
    setup_ = std::move(setup);

    // A restart must not wait for the connections it just closed to leave TIME_WAIT.
    sock_.AllowRebind();
    sock_.Bind(IP, std::to_string(Port));
    if (sock_.LastError == 0) sock_.Listen();
    platform::Result<void> result;
    if (sock_.LastError != 0) {
        result = sock_.LastFailure();
    } else {
        result = PrepareListener();
    }
    const bool listening = result.ok();
    if (listening) bound_port_ = sock_.GetLocalSinPort();
    {
        std::lock_guard lock(mutex_);
        listen_result_ = std::move(result);
    }
    if (!listening) {
        std::thread([self = shared_from_this()] { self->FailedLoop(); }).detach();
        return;
    }
    if (!StartThread()) CloseListener();
}

platform::Result<void> TTCPHttpDaemon::PrepareListener() {
    const platform::Socket& listener = sock_.Handle();
    // Handed on to every connection, so that a worker needs no call of its own for it: a client
    // that stops reading must not hold its worker for ever.
    if (platform::Result<void> set = listener.SetSendTimeout(Limits.RequestTimeout); !set.ok()) return set;
    if (platform::Result<void> set = listener.SetAcceptTimeout(kAcceptWaitMs); !set.ok()) return set;
    // A connection reaches a worker with its request there, so the worker's first read finds it;
    // one that sends nothing still comes a second later, to meet the request time-out. Only a saving,
    // so a system without it is no failure. HTTPS counts a stalled handshake against its client's
    // connections at once, so there the system holds nothing back.
    if (!setup_->tls) static_cast<void>(listener.DeferAcceptUntilData(kDeferAcceptSeconds));
    // The address every connection reaches, unless the listener takes them on every address.
    const std::string local = sock_.GetLocalSinIP();
    auto setup = std::make_shared<WorkerSetup>(*setup_);
    setup->send_timeout_inherited = true;
    if (local != "0.0.0.0" && local != "::") setup->local_ip = local;
    setup_ = std::move(setup);
    return {};
}

bool TTCPHttpDaemon::StartThread() {
    ++threads_;
    ++accepting_;
    try {
        std::thread([self = shared_from_this()] { self->AcceptLoop(); }).detach();
        return true;
    } catch (const std::system_error&) {
        --accepting_;
        --threads_;
        return false;
    }
}

void TTCPHttpDaemon::Terminate() {
    {
        // A waiter that checked terminated_ just before it was set is asleep by the time this lock
        // is taken, so the notification cannot fall between its check and its sleep.
        std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    changed_.notify_all();
    {
        std::shared_lock use(socket_use_);
        if (sock_.Handle().StopAccepting().ok()) return;
    }
    // Where the system cannot wake them all at once, a connection of our own wakes each thread at
    // the socket at once instead of within its wait.
    const int port = bound_port_.load();
    if (port == 0) return;
    const platform::Result<platform::ResolvedAddress> address =
        platform::ResolveAddress(IP == "0.0.0.0" ? "127.0.0.1" : IP, std::to_string(port), true);
    if (!address.ok()) return;
    for (int i = accepting_.load(); i > 0; --i) {
        platform::Result<platform::Socket> wake = platform::Socket::Stream(address.Value().family);
        if (!wake.ok()) return;
        // Refused or not, the attempt has woken the listener, which is all it is for.
        platform::IgnoreFailure(wake.Value().Connect(address.Value()));
    }
}

bool TTCPHttpDaemon::WaitFor(int timeout_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return ended_; });
}

std::optional<platform::Result<void>> TTCPHttpDaemon::WaitListening(int timeout_ms) {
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

platform::Result<platform::Socket> TTCPHttpDaemon::AcceptNext(platform::SocketAddress& peer) {
    std::shared_lock use(socket_use_);
    if (terminated_) return platform::SystemError{platform::ErrorKind::kStopped};
    return sock_.Handle().Accept(&peer);
}

bool TTCPHttpDaemon::LeaveSocket() {
    int waiting = accepting_.load();
    while (waiting >= 2) {
        if (accepting_.compare_exchange_weak(waiting, waiting - 1)) return true;
    }
    return false;
}

void TTCPHttpDaemon::AcceptLoop() {
    int idle_ms = 0;
    for (;;) {
        platform::SocketAddress peer;
        platform::Result<platform::Socket> accepted = AcceptNext(peer);
        // A connection accepted as the stop came closes unserved.
        if (terminated_) {
            --accepting_;
            break;
        }
        if (accepted.Failed(platform::ErrorKind::kWouldBlock)) {
            // What this listener's ended threads needed at a peak is not needed now.
            if (trim_due_.exchange(false)) platform::ReturnFreedMemory();
            idle_ms += kAcceptWaitMs;
            if (idle_ms >= kRestSecondsBeforeEnd * 1000 && LeaveSocket()) break;
            continue;
        }
        if (!accepted.ok()) {
            // Accept errors are ignored; a pause keeps a lasting one (no descriptors left) from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        idle_ms = 0;
        // The socket must not be left without a waiting thread while this one serves. When no
        // thread can be started, this connection is served all the same and the next ones wait.
        if (accepting_.fetch_sub(1) == 1) StartThread();
        ServeOrRefuse(std::move(accepted).Value(), peer);
        ++accepting_;
    }
    // Once per thread, not per connection: setting up the library's random generators for the
    // thread again costs about what the handshake's signature does. An idle thread ends, or is
    // woken at a stop, so none keeps them when the program ends.
    if (setup_->tls) platform::ReleaseThreadTlsState();
    CloseListener();
    --threads_;
    // What this thread's connections needed at a peak is not needed now; but the thread's own
    // cache of freed blocks goes back to the heap only after it ended, so an idle wait gives it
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

void TTCPHttpDaemon::ServeOrRefuse(platform::Socket connection, const platform::SocketAddress& peer) {
    // Counted and tested in one step: threads accepting at once cannot pass the limit together.
    if (busy_.fetch_add(1) >= Limits.MaxConnections) {
        --busy_;
        return RefuseConnection(std::move(connection));
    }
    // A connection whose peer has gone already has no address; its one slot is that of nobody.
    if (client_slots_.Take(peer.ip, Limits.MaxConnectionsPerClient)) {
        // A held-back answer gives its address's slot back when its connection closes.
        if (!Serve(std::move(connection), peer)) client_slots_.Give(peer.ip);
    } else {
        RefuseConnection(std::move(connection));
    }
    --busy_;
}

bool TTCPHttpDaemon::Serve(platform::Socket connection, const platform::SocketAddress& peer) {
    TTCPHttpThrd worker(std::move(connection), peer, setup_);
    worker.Execute();
    auto deferred = worker.TakeDeferredAnswer();
    if (!deferred) return false;
    std::string answer = std::move(deferred->bytes);
    platform::Socket held = worker.Sock.DetachWithAnswer(answer);
    if (answer.empty()) return false;
    // It still counts against its address's connections, so one address cannot fill the queue;
    // but not against MaxConnections, which bounds the workers: the queue has its own bound, and
    // held answers from many addresses must not shut out everyone else. No room to hold it: the
    // client gets no answer, which tells it nothing either.
    auto release = [self = shared_from_this(), ip = peer.ip] { self->client_slots_.Give(ip); };
    return delayed_answers_->Queue(std::move(held), std::move(answer), deferred->delay_ms,
                                   std::move(release));
}

void TTCPHttpDaemon::RefuseConnection(platform::Socket connection) {
    // A TLS client could not read a plain answer, and a handshake for a refusal would cost what
    // the refusal saves: it is closed at once.
    if (setup_->tls) return;
    const std::string page = ErrorPage("503. Too many connections");
    const std::string response =
        ResponseHead(503, ErrorPageHeaders(), page.size(), {}, setup_->clock->Now()) + page;
    // What fits goes; a client that does not read is closed all the same.
    platform::IgnoreFailure(connection.Send(response));
    platform::IgnoreFailure(connection.ShutdownSend());
}

}  // namespace http
