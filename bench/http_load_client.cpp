// A load client for servers whose responses end with the connection (HTTP/1.0): each request opens
// a connection, sends the request, reads the response to the close and closes. Every thread runs
// its own share of the connections over one epoll instance, so the client is not the bottleneck;
// --processes shares them out over processes first (for TLS, see RunProcesses).
// Prints one line of key=value figures: requests per second, p50/p99/p999 latency (connect to
// close), the errors, and the client's own CPU time. The body is counted, not read out (but over
// TLS, where it must be decrypted). A response counts as an error when the
// connect or the TLS handshake fails, when the status is not 200, or when it is short: no whole
// header before the close, a reset, or fewer body bytes than its Content-Length / Content-size (or
// --expect-bytes) announced. Linux only; bench/http_load.sh and bench/tls_load.sh run it.
//
// --requests N ends the run after N requests (or at the end of --duration, whichever comes first),
// so that a count of what the server did can be divided by them.
//
// With --tls every connection makes a full handshake (TLS 1.3, or 1.2 with --tls12): no session is
// ever offered again, as a client without a session cache opening a connection per request. With
// --resume each thread offers the newest session the server gave it (a TLS 1.3 ticket, a TLS 1.2
// ticket or session id), as a browser does, and resumed= counts the handshakes the server resumed.
// The server's certificate must chain to the --ca file and name --host, so the handshakes measured
// are those of a client that checks what it is given.
//
// usage: http_load_client --port N [--host 127.0.0.1] [--path /] [--duration 10] [--requests N]
//                         [--concurrency 64] [--threads 4] [--processes 1] [--user U --password P]
//                         [--expect-bytes N]
//                         [--tls --ca FILE [--tls12] [--resume] [--groups X25519:P-256]]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench_http.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string path = "/";
    double duration = 10;
    long long requests = -1;  // no bound but the duration
    int concurrency = 64;
    int threads = 4;
    int processes = 1;  // each with its share of the connections over its threads
    std::string user;
    std::string password;
    long long expect_bytes = -1;
    bool tls = false;
    bool tls12 = false;
    bool resume = false;
    std::string ca_file;
    // The key exchanges offered, first choice first: those of the browsers, not the system's
    // defaults, which an OpenSSL configuration may set to a costlier curve.
    std::string groups = "X25519:P-256";
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--tls") {
            options.tls = true;
            continue;
        }
        if (name == "--tls12") {
            options.tls = options.tls12 = true;
            continue;
        }
        if (name == "--resume") {
            options.resume = true;
            continue;
        }
        if (++i >= argc) return std::nullopt;
        const std::string value = argv[i];
        if (name == "--host")
            options.host = value;
        else if (name == "--port")
            options.port = std::atoi(value.c_str());
        else if (name == "--path")
            options.path = value;
        else if (name == "--duration")
            options.duration = std::atof(value.c_str());
        else if (name == "--requests")
            options.requests = std::atoll(value.c_str());
        else if (name == "--concurrency")
            options.concurrency = std::atoi(value.c_str());
        else if (name == "--threads")
            options.threads = std::atoi(value.c_str());
        else if (name == "--processes")
            options.processes = std::atoi(value.c_str());
        else if (name == "--user")
            options.user = value;
        else if (name == "--password")
            options.password = value;
        else if (name == "--expect-bytes")
            options.expect_bytes = std::atoll(value.c_str());
        else if (name == "--ca")
            options.ca_file = value;
        else if (name == "--groups")
            options.groups = value;
        else
            return std::nullopt;
    }
    if (options.port <= 0 || options.duration <= 0 || options.concurrency <= 0 || options.threads <= 0 ||
        options.processes <= 0)
        return std::nullopt;
    // There is no way to skip the check: figures without it would not be those of a real client.
    if (options.tls && options.ca_file.empty()) return std::nullopt;
    if (options.resume && !options.tls) return std::nullopt;
    options.processes = std::min(options.processes, options.concurrency);
    return options;
}

std::string BuildRequest(const Options& options) {
    std::string request = "GET " + options.path + " HTTP/1.0\r\nHost: " + options.host + ":" +
                          std::to_string(options.port) + "\r\n";
    if (!options.user.empty())
        request += "Authorization: Basic " + bench::BasicCredentials(options.user, options.password) + "\r\n";
    return request + "\r\n";
}

struct FreeContext {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct FreeSsl {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct FreeSession {
    void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
};
using Session = std::unique_ptr<SSL_SESSION, FreeSession>;
using TlsContext = std::unique_ptr<SSL_CTX, FreeContext>;

// A context that trusts only the CA file and wants the certificate to name the host. Each thread
// has its own, so the threads' handshakes do not meet at the context's certificate store.
TlsContext MakeTlsContext(const Options& options, std::string& error) {
    TlsContext context(SSL_CTX_new(TLS_client_method()));
    if (!context) {
        error = "the TLS library could not start";
        return nullptr;
    }
    const int version = options.tls12 ? TLS1_2_VERSION : TLS1_3_VERSION;
    SSL_CTX_set_min_proto_version(context.get(), version);
    SSL_CTX_set_max_proto_version(context.get(), version);
    // Resuming, the sessions are kept by the connections' worker (see NewSession), not by the context.
    SSL_CTX_set_session_cache_mode(
        context.get(),
        options.resume ? SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE : SSL_SESS_CACHE_OFF);
    if (SSL_CTX_set1_groups_list(context.get(), options.groups.c_str()) != 1) {
        error = "the library offers none of the groups " + options.groups;
        return nullptr;
    }
    // The body's length tells whether a response was cut short; a missing close_notify does not.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_load_verify_locations(context.get(), options.ca_file.c_str(), nullptr) != 1) {
        error = "cannot read the CA file " + options.ca_file;
        return nullptr;
    }
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_CTX_get0_param(context.get()), options.host.c_str()) != 1) {
        error = options.host + " is not an address to check the certificate for";
        return nullptr;
    }
    return context;
}

struct Counts {
    std::vector<uint32_t> latencies_us;
    long long bytes = 0;
    long long connect_errors = 0;
    long long handshake_errors = 0;
    long long resumed = 0;
    long long short_reads = 0;
    long long bad_statuses = 0;
};

// Headers longer than this are not ours to measure; the response then counts as short.
constexpr size_t kMaxHeader = 16384;

enum class Phase { kConnecting, kHandshake, kSending, kReceiving };

struct Connection {
    int fd = -1;
    std::unique_ptr<SSL, FreeSsl> tls;
    Phase phase = Phase::kConnecting;
    uint32_t waiting_for = 0;  // the epoll events asked for
    size_t sent = 0;
    std::string header;
    bool header_done = false;
    int status = 0;
    long long announced = -1;
    long long body = 0;
    Clock::time_point started;
};

// What a send or a receive came to, plain or over TLS.
enum class Io { kMoved, kWantRead, kWantWrite, kEnd, kFailed };

Io TlsOutcome(SSL* ssl, int result) {
    switch (SSL_get_error(ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return Io::kWantRead;
        case SSL_ERROR_WANT_WRITE:
            return Io::kWantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Io::kEnd;
        default:
            ERR_clear_error();
            return Io::kFailed;
    }
}

Io SendSome(Connection& connection, std::string_view data, size_t& moved) {
    moved = 0;
    if (connection.tls) {
        const int result = SSL_write_ex(connection.tls.get(), data.data(), data.size(), &moved);
        return result == 1 ? Io::kMoved : TlsOutcome(connection.tls.get(), result);
    }
    const ssize_t sent = send(connection.fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
        moved = static_cast<size_t>(sent);
        return Io::kMoved;
    }
    return errno == EAGAIN ? Io::kWantWrite : Io::kFailed;
}

Io ReceiveSome(Connection& connection, std::vector<char>& buffer, size_t& moved) {
    moved = 0;
    if (connection.tls) {
        const int result = SSL_read_ex(connection.tls.get(), buffer.data(), buffer.size(), &moved);
        return result == 1 ? Io::kMoved : TlsOutcome(connection.tls.get(), result);
    }
    // Past the header only the count of the body's bytes matters: Linux's MSG_TRUNC on TCP drops
    // them in the kernel instead of copying them out, which made the client the bound of the
    // large files' rates.
    constexpr size_t kDropped = size_t{1} << 22;
    const ssize_t got = connection.header_done ? recv(connection.fd, nullptr, kDropped, MSG_TRUNC)
                                               : recv(connection.fd, buffer.data(), buffer.size(), 0);
    if (got > 0) {
        moved = static_cast<size_t>(got);
        return Io::kMoved;
    }
    if (got == 0) return Io::kEnd;
    return errno == EAGAIN ? Io::kWantRead : Io::kFailed;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The status and the announced body length; the header ends at its first empty line.
void ReadHeader(Connection& connection, size_t header_end) {
    const std::string_view header(connection.header.data(), header_end);
    if (header.size() > 12 && StartsWithNoCase(header, "HTTP/")) {
        const size_t space = header.find(' ');
        if (space != std::string_view::npos)
            connection.status = std::atoi(connection.header.c_str() + space + 1);
    }
    size_t line = header.find("\r\n");
    while (line != std::string_view::npos && line + 2 < header.size()) {
        const size_t start = line + 2;
        const std::string_view rest = header.substr(start);
        for (std::string_view name : {"Content-Length:", "Content-size:"})
            if (StartsWithNoCase(rest, name))
                connection.announced = std::atoll(connection.header.c_str() + start + name.size());
        line = header.find("\r\n", start);
    }
    connection.body = static_cast<long long>(connection.header.size() - header_end - 4);
    connection.header_done = true;
    connection.header.clear();
    connection.header.shrink_to_fit();
}

// The requests a process may still start, shared by its threads; none when the run has no bound.
struct RequestBudget {
    std::atomic<long long> left;
    bool Take() { return left.fetch_sub(1) > 0; }
};

class Worker {
public:
    Worker(const Options& options, const sockaddr_in& address, const std::string& request, int connections,
           SSL_CTX* tls_context, RequestBudget* budget)
        : options_(options),
          address_(address),
          request_(request),
          connections_(connections),
          tls_context_(tls_context),
          budget_(budget) {}

    // The context's callback for each session the server gives: kept as the one to offer next.
    static int NewSession(SSL* ssl, SSL_SESSION* session) {
        static_cast<Worker*>(SSL_get_app_data(ssl))->session_.reset(session);
        return 1;  // the session is ours now
    }

    Counts Run(Clock::time_point deadline) {
        epoll_ = epoll_create1(0);
        slots_.resize(static_cast<size_t>(connections_));
        std::vector<epoll_event> events(static_cast<size_t>(connections_));
        std::vector<char> buffer(1 << 16);
        while (Clock::now() < deadline && !(spent_ && open_ == 0)) {
            // A slot whose connect failed is opened again here, so a refusing server keeps being asked.
            for (uint32_t index = 0; index < slots_.size(); ++index)
                if (slots_[index].fd < 0) Open(index);
            const int ready = epoll_wait(epoll_, events.data(), connections_, 50);
            for (int i = 0; i < ready; ++i) {
                const epoll_event& event = events[static_cast<size_t>(i)];
                Connection& connection = slots_[event.data.u32];
                if (connection.fd >= 0 && Step(connection, event.data.u32, event.events, buffer) &&
                    Clock::now() < deadline)
                    Open(event.data.u32);
            }
        }
        for (auto& slot : slots_) {
            slot.tls.reset();
            if (slot.fd >= 0) close(slot.fd);
        }
        close(epoll_);
        return std::move(counts_);
    }

private:
    void Open(uint32_t index) {
        Connection& connection = slots_[index];
        connection = Connection{};
        if (spent_ || (budget_ && !budget_->Take())) {
            spent_ = true;
            return;
        }
        ++open_;
        connection.started = Clock::now();
        connection.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (connection.fd < 0) {
            ++counts_.connect_errors;
            --open_;
            return;
        }
        const int one = 1;
        setsockopt(connection.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(connection.fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0 &&
            errno != EINPROGRESS) {
            ++counts_.connect_errors;
            close(connection.fd);
            connection.fd = -1;
            --open_;
            // Refused or out of local ports: the run loop tries again after a pause, not in a spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        epoll_event event{};
        event.events = connection.waiting_for = EPOLLOUT;
        event.data.u32 = index;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event);
    }

    void WaitFor(Connection& connection, uint32_t index, uint32_t events) {
        if (connection.waiting_for == events) return;
        epoll_event event{};
        event.events = connection.waiting_for = events;
        event.data.u32 = index;
        epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
    }

    // After a want of more bytes: false, to wait for them; after a failure, the connection counted
    // against the given counter and closed.
    bool Wait(Connection& connection, uint32_t index, Io io, long long& failures) {
        if (io == Io::kWantRead || io == Io::kWantWrite) {
            WaitFor(connection, index, io == Io::kWantRead ? EPOLLIN : EPOLLOUT);
            return false;
        }
        ++failures;
        return Finish(connection, false);
    }

    // Returns whether the connection is finished, counted and closed.
    bool Step(Connection& connection, uint32_t index, uint32_t events, std::vector<char>& buffer) {
        if (connection.phase == Phase::kConnecting) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                ++counts_.connect_errors;
                return Finish(connection, false);
            }
            if ((events & EPOLLOUT) == 0) return false;
            connection.phase = Phase::kSending;
            if (tls_context_) {
                connection.tls.reset(SSL_new(tls_context_));
                if (!connection.tls || SSL_set_fd(connection.tls.get(), connection.fd) != 1) {
                    ++counts_.handshake_errors;
                    return Finish(connection, false);
                }
                SSL_set_connect_state(connection.tls.get());
                SSL_set_app_data(connection.tls.get(), this);
                if (session_) SSL_set_session(connection.tls.get(), session_.get());
                connection.phase = Phase::kHandshake;
            }
        }
        if (connection.phase == Phase::kHandshake) {
            const int result = SSL_do_handshake(connection.tls.get());
            if (result != 1)
                return Wait(connection, index, TlsOutcome(connection.tls.get(), result),
                            counts_.handshake_errors);
            if (SSL_session_reused(connection.tls.get())) ++counts_.resumed;
            connection.phase = Phase::kSending;
        }
        if (connection.phase == Phase::kSending) {
            while (connection.sent < request_.size()) {
                size_t sent = 0;
                const Io io = SendSome(connection, std::string_view(request_).substr(connection.sent), sent);
                if (io != Io::kMoved) return Wait(connection, index, io, counts_.short_reads);
                connection.sent += sent;
            }
            connection.phase = Phase::kReceiving;
            WaitFor(connection, index, EPOLLIN);
        }
        for (;;) {
            size_t got = 0;
            const Io io = ReceiveSome(connection, buffer, got);
            if (io == Io::kEnd) return Finish(connection, true);
            if (io != Io::kMoved) return Wait(connection, index, io, counts_.short_reads);
            counts_.bytes += static_cast<long long>(got);
            if (connection.header_done) {
                connection.body += static_cast<long long>(got);
                continue;
            }
            connection.header.append(buffer.data(), got);
            const size_t end = connection.header.find("\r\n\r\n");
            if (end != std::string::npos)
                ReadHeader(connection, end);
            else if (connection.header.size() > kMaxHeader) {
                ++counts_.short_reads;
                return Finish(connection, false);
            }
        }
    }

    bool Finish(Connection& connection, bool closed_cleanly) {
        // A connection freed before its shutdown makes the library drop its session as broken; the
        // server ending a whole response with the connection is how HTTP/1.0 ends, and the session
        // stays good for the next one.
        if (connection.tls && closed_cleanly)
            SSL_set_shutdown(connection.tls.get(), SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
        connection.tls.reset();
        close(connection.fd);
        connection.fd = -1;
        --open_;
        if (!closed_cleanly) return true;
        const long long expected = options_.expect_bytes >= 0 ? options_.expect_bytes : connection.announced;
        if (!connection.header_done || (expected >= 0 && connection.body < expected))
            ++counts_.short_reads;
        else if (connection.status != 200)
            ++counts_.bad_statuses;
        else {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - connection.started);
            counts_.latencies_us.push_back(static_cast<uint32_t>(elapsed.count()));
        }
        return true;
    }

    const Options& options_;
    sockaddr_in address_;
    const std::string& request_;
    int connections_;
    SSL_CTX* tls_context_;
    RequestBudget* budget_;
    bool spent_ = false;  // the budget allows no more requests
    int open_ = 0;        // connections started and not yet finished
    Session session_;     // the newest the server gave, offered by the next connection
    int epoll_ = -1;
    std::vector<Connection> slots_;
    Counts counts_;
};

// Adds a thread's or a process's figures to the whole.
void Add(Counts& total, const Counts& part) {
    total.latencies_us.insert(total.latencies_us.end(), part.latencies_us.begin(), part.latencies_us.end());
    total.bytes += part.bytes;
    total.connect_errors += part.connect_errors;
    total.handshake_errors += part.handshake_errors;
    total.resumed += part.resumed;
    total.short_reads += part.short_reads;
    total.bad_statuses += part.bad_statuses;
}

// connections shared out over parts as evenly as they go: part's share.
int ShareOf(int connections, int parts, int part) {
    return connections / parts + (part < connections % parts);
}

// This process's share of the connections (and of the requests) over its threads, each with its own
// TLS context.
Counts RunThreads(const Options& options, const sockaddr_in& address, const std::string& request,
                  int connections, long long requests, Clock::time_point deadline) {
    RequestBudget budget{requests};
    const int thread_count = std::min(options.threads, connections);
    std::vector<TlsContext> contexts;
    for (int t = 0; options.tls && t < thread_count; ++t) {
        std::string error;
        contexts.push_back(MakeTlsContext(options, error));
        if (!contexts.back()) {
            std::fprintf(stderr, "http_load_client: %s\n", error.c_str());
            std::exit(2);
        }
        if (options.resume) SSL_CTX_sess_set_new_cb(contexts.back().get(), &Worker::NewSession);
    }
    std::vector<Counts> results(static_cast<size_t>(thread_count));
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        const int share = ShareOf(connections, thread_count, t);
        SSL_CTX* context = options.tls ? contexts[static_cast<size_t>(t)].get() : nullptr;
        threads.emplace_back([&, t, share, context] {
            Worker worker(options, address, request, share, context, requests >= 0 ? &budget : nullptr);
            results[static_cast<size_t>(t)] = worker.Run(deadline);
        });
    }
    Counts total;
    for (int t = 0; t < thread_count; ++t) {
        threads[static_cast<size_t>(t)].join();
        Add(total, results[static_cast<size_t>(t)]);
    }
    return total;
}

// What a process sends its parent: the counters, then the latencies.
struct Summary {
    long long values[7];
};

bool WriteAll(int fd, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t length) {
    char* bytes = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t n = read(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Processes, not only threads, because the TLS library of the system takes locks shared by all
// threads of a process in every handshake (finding the decoder of the peer's key), which would make
// the client's own threads wait for each other.
std::optional<Counts> RunProcesses(const Options& options, const sockaddr_in& address,
                                   const std::string& request, Clock::time_point deadline) {
    std::vector<std::pair<pid_t, int>> children;
    for (int p = 0; p < options.processes; ++p) {
        int ends[2];
        if (pipe(ends) != 0) return std::nullopt;
        const pid_t child = fork();
        if (child < 0) return std::nullopt;
        if (child == 0) {
            close(ends[0]);
            const long long requests = options.requests < 0 ? -1
                                                            : options.requests / options.processes +
                                                                  (p < options.requests % options.processes);
            const Counts counts =
                RunThreads(options, address, request, ShareOf(options.concurrency, options.processes, p),
                           requests, deadline);
            const Summary summary{{static_cast<long long>(counts.latencies_us.size()), counts.bytes,
                                   counts.connect_errors, counts.handshake_errors, counts.short_reads,
                                   counts.bad_statuses, counts.resumed}};
            const bool sent =
                WriteAll(ends[1], &summary, sizeof summary) &&
                WriteAll(ends[1], counts.latencies_us.data(), counts.latencies_us.size() * sizeof(uint32_t));
            _exit(sent ? 0 : 1);
        }
        close(ends[1]);
        children.emplace_back(child, ends[0]);
    }
    Counts total;
    bool whole = true;
    for (const auto& [child, fd] : children) {
        Summary summary{};
        Counts part;
        if (ReadAll(fd, &summary, sizeof summary)) {
            part.latencies_us.resize(static_cast<size_t>(summary.values[0]));
            whole =
                ReadAll(fd, part.latencies_us.data(), part.latencies_us.size() * sizeof(uint32_t)) && whole;
            part.bytes = summary.values[1];
            part.connect_errors = summary.values[2];
            part.handshake_errors = summary.values[3];
            part.short_reads = summary.values[4];
            part.bad_statuses = summary.values[5];
            part.resumed = summary.values[6];
            Add(total, part);
        } else {
            whole = false;
        }
        close(fd);
        int status = 0;
        waitpid(child, &status, 0);
        whole = whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!whole) return std::nullopt;
    return total;
}

double CpuSeconds() {
    // The children's time counts once they have been waited for.
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        const auto seconds = [](const timeval& time) {
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
        };
        total += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: http_load_client --port N [--host 127.0.0.1] [--path /] [--duration 10] "
                     "[--concurrency 64] [--threads 4] [--processes 1] [--user U --password P] "
                     "[--requests N] [--expect-bytes N] [--tls --ca FILE [--tls12] [--resume] "
                     "[--groups X25519:P-256]]\n");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options->port));
    if (inet_pton(AF_INET, options->host.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "http_load_client: %s is not an IPv4 address\n", options->host.c_str());
        return 2;
    }
    if (options->tls) {
        // Tried once here, so that a wrong CA file or group list is said once, before any load.
        std::string error;
        if (!MakeTlsContext(*options, error)) {
            std::fprintf(stderr, "http_load_client: %s\n", error.c_str());
            return 2;
        }
    }
    const std::string request = BuildRequest(*options);

    const double cpu_before = CpuSeconds();
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options->duration));
    std::optional<Counts> counts;
    if (options->processes == 1)
        counts = RunThreads(*options, address, request, options->concurrency, options->requests, deadline);
    else
        counts = RunProcesses(*options, address, request, deadline);
    if (!counts) {
        std::fprintf(stderr, "http_load_client: a client process failed\n");
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu_seconds = CpuSeconds() - cpu_before;

    Counts& total = *counts;
    std::sort(total.latencies_us.begin(), total.latencies_us.end());
    const auto requests = static_cast<long long>(total.latencies_us.size());
    // cpu_s is the client's own time on all its CPUs: beside the wall time and its CPUs it tells
    // whether the client had any to spare.
    std::printf(
        "requests=%lld rps=%.0f p50_ms=%.3f p99_ms=%.3f p999_ms=%.3f connect_errors=%lld "
        "handshake_errors=%lld short_reads=%lld bad_statuses=%lld errors=%lld resumed=%lld "
        "mb_per_s=%.1f seconds=%.2f cpu_s=%.2f\n",
        requests, static_cast<double>(requests) / seconds,
        bench::Percentile(total.latencies_us, 0.50) / 1000.0,
        bench::Percentile(total.latencies_us, 0.99) / 1000.0,
        bench::Percentile(total.latencies_us, 0.999) / 1000.0, total.connect_errors, total.handshake_errors,
        total.short_reads, total.bad_statuses,
        total.connect_errors + total.handshake_errors + total.short_reads + total.bad_statuses, total.resumed,
        static_cast<double>(total.bytes) / seconds / 1e6, seconds, cpu_seconds);
    return 0;
}
