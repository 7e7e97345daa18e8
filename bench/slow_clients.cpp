// Requests from one address while another holds many slow connections, as a slow-header attack
// does (each connection sends a request line, then one header line every few seconds, and is
// opened again when the server closes it). Prints the latency of the requests without and with the
// attack, measured in one run. POSIX only; bench/slow_clients.sh runs it against the server.
//
// usage: slow_clients --port N [--slow 1000] [--interval-ms 10000] [--requests 300]
//                     [--attacker 127.0.0.1] [--client 127.0.0.2] [--target /]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_http.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 0;
    int slow = 1000;
    int interval_ms = 10000;
    int requests = 300;
    std::string attacker = "127.0.0.1";
    std::string client = "127.0.0.2";
    std::string target = "/";
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port")
            options.port = std::atoi(value.c_str());
        else if (name == "--slow")
            options.slow = std::atoi(value.c_str());
        else if (name == "--interval-ms")
            options.interval_ms = std::atoi(value.c_str());
        else if (name == "--requests")
            options.requests = std::atoi(value.c_str());
        else if (name == "--attacker")
            options.attacker = value;
        else if (name == "--client")
            options.client = value;
        else if (name == "--target")
            options.target = value;
    }
    if (options.port <= 0) {
        std::fprintf(stderr,
                     "usage: %s --port N [--slow N] [--interval-ms N] [--requests N] "
                     "[--attacker IP] [--client IP] [--target PATH]\n",
                     argv[0]);
        std::exit(2);
    }
    return options;
}

// Keeps count slow connections open until stopped, opening a new one for each the server ends.
class Attack {
public:
    explicit Attack(const Options& options) : options_(options) {}

    void Run(const std::atomic<bool>& stop) {
        std::vector<Slow> slow(static_cast<std::size_t>(options_.slow));
        while (!stop) {
            const auto now = Clock::now();
            std::vector<pollfd> polls;
            for (auto& connection : slow) {
                if (connection.fd < 0 && now >= connection.retry) Open(connection, now);
                if (connection.fd >= 0) polls.push_back({connection.fd, POLLIN, 0});
            }
            poll(polls.data(), polls.size(), 100);
            std::size_t p = 0;
            held_ = 0;
            for (auto& connection : slow) {
                if (connection.fd < 0) continue;
                const short events = polls[p++].revents;
                if (events != 0) {
                    // An answer (503) or the server's close ends this connection.
                    char buffer[4096];
                    const ssize_t n = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 0 && std::strncmp(buffer, "HTTP/1.0 503", 12) == 0) ++refused_;
                    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                        Close(connection, now);
                        continue;
                    }
                }
                if (now >= connection.next_send) {
                    const char* piece = connection.sent_start ? "X-a: b\r\n" : "GET / HTTP/1.0\r\n";
                    if (send(connection.fd, piece, std::strlen(piece), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                        errno != EAGAIN) {
                        Close(connection, now);
                        continue;
                    }
                    connection.sent_start = true;
                    connection.next_send = now + std::chrono::milliseconds(options_.interval_ms);
                }
                ++held_;
            }
        }
        for (auto& connection : slow)
            if (connection.fd >= 0) close(connection.fd);
    }

    int held() const { return held_.load(); }
    long refused() const { return refused_.load(); }

private:
    struct Slow {
        int fd = -1;
        bool sent_start = false;
        Clock::time_point next_send;
        Clock::time_point retry;
    };

    void Open(Slow& connection, Clock::time_point now) {
        connection.fd = bench::ConnectFrom(options_.attacker, options_.port, true);
        connection.sent_start = false;
        connection.next_send = now + std::chrono::milliseconds(50);  // once connected
        if (connection.fd < 0) connection.retry = now + std::chrono::milliseconds(200);
    }
    void Close(Slow& connection, Clock::time_point now) {
        close(connection.fd);
        connection.fd = -1;
        // Opened again soon, as an attacker keeps its count up.
        connection.retry = now + std::chrono::milliseconds(100);
    }

    const Options& options_;
    std::atomic<int> held_{0};
    std::atomic<long> refused_{0};
};

struct Latencies {
    std::vector<double> ms;  // of the requests answered with 200
    int failed = 0;          // no answer, or another status
};

// One request at a time from the client address, each on its own connection, read to its close.
Latencies Measure(const Options& options) {
    Latencies result;
    const std::string request = "GET " + options.target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < options.requests; ++i) {
        const auto start = Clock::now();
        const int fd = bench::ConnectFrom(options.client, options.port, false);
        if (fd < 0) {
            ++result.failed;
            continue;
        }
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::string reply;
        char buffer[65536];
        ssize_t n = 0;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
        close(fd);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (reply.starts_with("HTTP/1.0 200")) {
            result.ms.push_back(ms);
        } else {
            ++result.failed;
        }
    }
    std::sort(result.ms.begin(), result.ms.end());
    return result;
}

void Report(const char* label, const Latencies& latencies, int requests) {
    std::printf("%-34s %5zu of %d answered 200, %4d failed; p50 %7.2f ms  p95 %7.2f ms  p99 %7.2f ms\n",
                label, latencies.ms.size(), requests, latencies.failed, bench::Percentile(latencies.ms, 0.50),
                bench::Percentile(latencies.ms, 0.95), bench::Percentile(latencies.ms, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    // A thousand connections need more descriptors than a shell usually allows.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }

    const Latencies quiet = Measure(options);
    Report("without slow clients:", quiet, options.requests);

    Attack attack(options);
    std::atomic<bool> stop{false};
    std::thread attacker([&] { attack.Run(stop); });
    // Long enough for every slow connection to be opened and for the server to hold what it will.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int held_before = attack.held();
    const Latencies attacked = Measure(options);
    const int held_after = attack.held();
    stop = true;
    attacker.join();

    std::printf("slow connections from %s: %d open when measuring began, %d at its end, %ld answered 503\n",
                options.attacker.c_str(), held_before, held_after, attack.refused());
    Report(("with " + std::to_string(options.slow) + " slow clients:").c_str(), attacked, options.requests);
    if (!quiet.ms.empty() && !attacked.ms.empty()) {
        std::printf("p95 with the attack / without: %.2f\n",
                    bench::Percentile(attacked.ms, 0.95) / bench::Percentile(quiet.ms, 0.95));
    }
    return attacked.failed == 0 ? 0 : 1;
}
