// A load client for servers whose responses end with the connection (HTTP/1.0): each request opens
// a connection, sends the request, reads the response to the close and closes. Every thread runs
// its own share of the connections over one epoll instance, so the client is not the bottleneck.
// Prints one line of key=value figures: requests per second, p50/p99/p999 latency (connect to
// close) and the errors. A response counts as an error when the connect fails, when the status is
// not 200, or when it is short: no whole header before the close, a reset, or fewer body bytes than
// its Content-Length / Content-size (or --expect-bytes) announced. Linux only; bench/http_load.sh
// runs it.
//
// usage: http_load_client --port N [--host 127.0.0.1] [--path /] [--duration 10]
//                         [--concurrency 64] [--threads 4] [--user U --password P]
//                         [--expect-bytes N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_http.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string path = "/";
    double duration = 10;
    int concurrency = 64;
    int threads = 4;
    std::string user;
    std::string password;
    long long expect_bytes = -1;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[i + 1];
        if (name == "--host")
            options.host = value;
        else if (name == "--port")
            options.port = std::atoi(value.c_str());
        else if (name == "--path")
            options.path = value;
        else if (name == "--duration")
            options.duration = std::atof(value.c_str());
        else if (name == "--concurrency")
            options.concurrency = std::atoi(value.c_str());
        else if (name == "--threads")
            options.threads = std::atoi(value.c_str());
        else if (name == "--user")
            options.user = value;
        else if (name == "--password")
            options.password = value;
        else if (name == "--expect-bytes")
            options.expect_bytes = std::atoll(value.c_str());
        else
            return std::nullopt;
    }
    if (options.port <= 0 || options.duration <= 0 || options.concurrency <= 0 || options.threads <= 0)
        return std::nullopt;
    options.threads = std::min(options.threads, options.concurrency);
    return options;
}

std::string BuildRequest(const Options& options) {
    std::string request = "GET " + options.path + " HTTP/1.0\r\nHost: " + options.host + ":" +
                          std::to_string(options.port) + "\r\n";
    if (!options.user.empty())
        request += "Authorization: Basic " + bench::BasicCredentials(options.user, options.password) + "\r\n";
    return request + "\r\n";
}

struct Counts {
    std::vector<uint32_t> latencies_us;
    long long bytes = 0;
    long long connect_errors = 0;
    long long short_reads = 0;
    long long bad_statuses = 0;
};

// Headers longer than this are not ours to measure; the response then counts as short.
constexpr size_t kMaxHeader = 16384;

struct Connection {
    int fd = -1;
    bool connected = false;
    size_t sent = 0;
    std::string header;
    bool header_done = false;
    int status = 0;
    long long announced = -1;
    long long body = 0;
    Clock::time_point started;
};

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

class Worker {
public:
    Worker(const Options& options, const sockaddr_in& address, const std::string& request, int connections)
        : options_(options), address_(address), request_(request), connections_(connections) {}

    Counts Run(Clock::time_point deadline) {
        epoll_ = epoll_create1(0);
        slots_.resize(static_cast<size_t>(connections_));
        std::vector<epoll_event> events(static_cast<size_t>(connections_));
        std::vector<char> buffer(1 << 16);
        while (Clock::now() < deadline) {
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
        for (auto& slot : slots_)
            if (slot.fd >= 0) close(slot.fd);
        close(epoll_);
        return std::move(counts_);
    }

private:
    void Open(uint32_t index) {
        Connection& connection = slots_[index];
        connection = Connection{};
        connection.started = Clock::now();
        connection.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (connection.fd < 0) {
            ++counts_.connect_errors;
            return;
        }
        const int one = 1;
        setsockopt(connection.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(connection.fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0 &&
            errno != EINPROGRESS) {
            ++counts_.connect_errors;
            close(connection.fd);
            connection.fd = -1;
            // Refused or out of local ports: the run loop tries again after a pause, not in a spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        epoll_event event{};
        event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
        event.data.u32 = index;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event);
    }

    // Returns whether the connection is finished, counted and closed.
    bool Step(Connection& connection, uint32_t index, uint32_t events, std::vector<char>& buffer) {
        if (!connection.connected) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                ++counts_.connect_errors;
                return Finish(connection, false);
            }
            if ((events & EPOLLOUT) == 0) return false;
            connection.connected = true;
        }
        while (connection.sent < request_.size()) {
            const ssize_t sent = send(connection.fd, request_.data() + connection.sent,
                                      request_.size() - connection.sent, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN) return false;
                ++counts_.short_reads;
                return Finish(connection, false);
            }
            connection.sent += static_cast<size_t>(sent);
        }
        if (connection.sent == request_.size() && (events & EPOLLOUT) != 0) {
            epoll_event event{};
            event.events = EPOLLIN | EPOLLRDHUP;
            event.data.u32 = index;
            epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
        }
        for (;;) {
            const ssize_t got = recv(connection.fd, buffer.data(), buffer.size(), 0);
            if (got < 0) {
                if (errno == EAGAIN) return false;
                ++counts_.short_reads;
                return Finish(connection, false);
            }
            if (got == 0) return Finish(connection, true);
            counts_.bytes += got;
            if (connection.header_done) {
                connection.body += got;
                continue;
            }
            connection.header.append(buffer.data(), static_cast<size_t>(got));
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
        close(connection.fd);
        connection.fd = -1;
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
    int epoll_ = -1;
    std::vector<Connection> slots_;
    Counts counts_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: http_load_client --port N [--host 127.0.0.1] [--path /] [--duration 10] "
                     "[--concurrency 64] [--threads 4] [--user U --password P] [--expect-bytes N]\n");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options->port));
    if (inet_pton(AF_INET, options->host.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "http_load_client: %s is not an IPv4 address\n", options->host.c_str());
        return 2;
    }
    const std::string request = BuildRequest(*options);

    const auto started = Clock::now();
    const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(options->duration));
    std::vector<Counts> results(static_cast<size_t>(options->threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < options->threads; ++t) {
        // The connections shared out as evenly as they go.
        const int share =
            options->concurrency / options->threads + (t < options->concurrency % options->threads);
        threads.emplace_back([&, t, share] {
            Worker worker(*options, address, request, share);
            results[static_cast<size_t>(t)] = worker.Run(deadline);
        });
    }
    for (auto& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    Counts total;
    for (auto& part : results) {
        total.latencies_us.insert(total.latencies_us.end(), part.latencies_us.begin(),
                                  part.latencies_us.end());
        total.bytes += part.bytes;
        total.connect_errors += part.connect_errors;
        total.short_reads += part.short_reads;
        total.bad_statuses += part.bad_statuses;
    }
    std::sort(total.latencies_us.begin(), total.latencies_us.end());
    const auto requests = static_cast<long long>(total.latencies_us.size());
    std::printf(
        "requests=%lld rps=%.0f p50_ms=%.3f p99_ms=%.3f p999_ms=%.3f connect_errors=%lld short_reads=%lld "
        "bad_statuses=%lld errors=%lld mb_per_s=%.1f\n",
        requests, static_cast<double>(requests) / seconds,
        bench::Percentile(total.latencies_us, 0.50) / 1000.0,
        bench::Percentile(total.latencies_us, 0.99) / 1000.0,
        bench::Percentile(total.latencies_us, 0.999) / 1000.0, total.connect_errors, total.short_reads,
        total.bad_statuses, total.connect_errors + total.short_reads + total.bad_statuses,
        static_cast<double>(total.bytes) / seconds / 1e6);
    return 0;
}
