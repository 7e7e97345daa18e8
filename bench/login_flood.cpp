// Wrong logins at many connections at once beside a logged-in user: prints the user's latency
// with the server idle and during the flood, measured in one run, and what the flood got back.
// POSIX only; bench/login_flood.sh runs it against the server.
//
// usage: login_flood --port N --user NAME --password PW [--attempts 10000] [--connections 64]
//                    [--requests 2000] [--attackers 16] [--give-up-ms 200] [--target /corvane.css]
#include <arpa/inet.h>
#include <netinet/in.h>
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
    std::string user;
    std::string password;
    int attempts = 10000;
    int connections = 64;
    int requests = 2000;
    int attackers = 16;  // addresses 127.0.1.1 on
    int give_up_ms = 200;
    std::string client = "127.0.0.2";
    std::string target = "/corvane.css";
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port")
            options.port = std::atoi(value.c_str());
        else if (name == "--user")
            options.user = value;
        else if (name == "--password")
            options.password = value;
        else if (name == "--attempts")
            options.attempts = std::atoi(value.c_str());
        else if (name == "--connections")
            options.connections = std::atoi(value.c_str());
        else if (name == "--requests")
            options.requests = std::atoi(value.c_str());
        else if (name == "--attackers")
            options.attackers = std::max(1, std::atoi(value.c_str()));
        else if (name == "--give-up-ms")
            options.give_up_ms = std::atoi(value.c_str());
        else if (name == "--target")
            options.target = value;
    }
    if (options.port <= 0 || options.user.empty()) {
        std::fprintf(stderr,
                     "usage: %s --port N --user NAME --password PW [--attempts N] [--connections N] "
                     "[--requests N] [--attackers N] [--give-up-ms N] [--target PATH]\n",
                     argv[0]);
        std::exit(2);
    }
    return options;
}

std::string Request(const std::string& target, const std::string& user, const std::string& password) {
    return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
           bench::BasicCredentials(user, password) + "\r\n\r\n";
}

// A connection from the given loopback address whose reads give up after receive_timeout_ms.
int ConnectFrom(const std::string& from, int port, int receive_timeout_ms) {
    const int fd = bench::ConnectFrom(from, port, false);
    if (fd < 0) return -1;
    timeval timeout{receive_timeout_ms / 1000, (receive_timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// Sends the request and reads until the close; false when no answer came within the time-out.
bool Exchange(int fd, const std::string& request, std::string& reply) {
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        return n == 0 || !reply.empty();
    }
}

struct FloodCounts {
    std::atomic<long> sent{0};
    std::atomic<long> answered_401{0};
    std::atomic<long> answered_503{0};
    std::atomic<long> held{0};  // no answer within the give-up time: held back, or closed without one
    std::atomic<long> failed_connect{0};
};

// connections threads, each a connection at a time, until attempts were sent.
void Flood(const Options& options, FloodCounts& counts) {
    std::vector<std::thread> threads;
    for (int t = 0; t < options.connections; ++t) {
        threads.emplace_back([&options, &counts, t] {
            for (;;) {
                const long n = counts.sent.fetch_add(1);
                if (n >= options.attempts) {
                    --counts.sent;
                    return;
                }
                const int address = static_cast<int>((n + t) % options.attackers);
                const std::string from = "127.0.1." + std::to_string(1 + address);
                // Half the guesses at names of the installation, half at names that are none.
                const std::string name = n % 2 == 0 ? "alice" : "guess" + std::to_string(n % 500);
                const int fd = ConnectFrom(from, options.port, options.give_up_ms);
                if (fd < 0) {
                    ++counts.failed_connect;
                    continue;
                }
                std::string reply;
                const bool answered =
                    Exchange(fd, Request(options.target, name, "wrong" + std::to_string(n)), reply);
                close(fd);
                if (!answered)
                    ++counts.held;
                else if (reply.starts_with("HTTP/1.0 401"))
                    ++counts.answered_401;
                else if (reply.starts_with("HTTP/1.0 503"))
                    ++counts.answered_503;
                else
                    ++counts.held;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

struct Latencies {
    std::vector<double> ms;  // of the requests answered with 200
    int failed = 0;
};

// One logged-in request at a time from the client address, at least `requests`, and on while
// `go_on` holds.
template <typename GoOn>
Latencies Measure(const Options& options, int requests, GoOn go_on) {
    Latencies result;
    const std::string request = Request(options.target, options.user, options.password);
    for (int i = 0; i < requests || go_on(); ++i) {
        const auto start = Clock::now();
        const int fd = ConnectFrom(options.client, options.port, 5000);
        if (fd < 0) {
            ++result.failed;
            continue;
        }
        std::string reply;
        Exchange(fd, request, reply);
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

void Report(const char* label, const Latencies& latencies) {
    std::printf("%-28s %6zu answered 200, %4d failed; p50 %7.3f ms  p99 %7.3f ms\n", label,
                latencies.ms.size(), latencies.failed, bench::Percentile(latencies.ms, 0.50),
                bench::Percentile(latencies.ms, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }

    const Latencies idle = Measure(options, options.requests, [] { return false; });
    Report("idle server:", idle);

    FloodCounts counts;
    std::atomic<bool> flooding{true};
    const auto flood_start = Clock::now();
    std::thread flood([&] {
        Flood(options, counts);
        flooding = false;
    });
    const Latencies during = Measure(options, options.requests, [&] { return flooding.load(); });
    flood.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - flood_start).count();

    std::printf(
        "flood: %ld wrong logins at %d connections from %d addresses in %.1f s: %ld answered 401 within "
        "%d ms, %ld 503, %ld held back or closed unanswered, %ld failed connects\n",
        counts.sent.load(), options.connections, options.attackers, seconds, counts.answered_401.load(),
        options.give_up_ms, counts.answered_503.load(), counts.held.load(), counts.failed_connect.load());
    Report("during the flood:", during);
    if (!idle.ms.empty() && !during.ms.empty()) {
        std::printf("p99 during the flood / idle: %.2f\n",
                    bench::Percentile(during.ms, 0.99) / bench::Percentile(idle.ms, 0.99));
    }
    return during.failed == 0 ? 0 : 1;
}
