// Wrong logins at many connections at once beside a logged-in user: prints the user's latency
// with the server idle and during the flood, measured in one run, what the flood got back, and
// how busy the server's CPUs were with the server and with anything else in each phase.
// The flood runs in a child process of a session of its own. Linux only; bench/login_flood.sh
// runs it against the server, a fresh one per round.
//
// usage: login_flood --port N --user NAME --password PW [--attempts 10000] [--connections 64]
//                    [--requests 2000] [--attackers 16] [--give-up-ms 200] [--target /corvane.css]
//                    [--user-cpu N] [--flood-cpus LIST] [--server-pid PID --server-cpus LIST]
// A LIST is as taskset takes it: 0-5,8.
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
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
    int requests = 2000;  // with the server idle; during the flood, as many as it lasts for
    int attackers = 16;   // addresses 127.0.1.1 on
    int give_up_ms = 200;
    std::string client = "127.0.0.2";
    std::string target = "/corvane.css";
    int user_cpu = -1;             // the CPU of the logged-in user's client; -1: any
    std::vector<int> flood_cpus;   // the CPUs of the flood's threads; none: any
    int server_pid = 0;            // for the CPU figures; 0: none
    std::vector<int> server_cpus;  // the CPUs the server is pinned to
};

// "0-5,8" as a list of CPU numbers.
std::vector<int> ParseCpuList(const std::string& text) {
    std::vector<int> cpus;
    std::stringstream pieces(text);
    std::string piece;
    while (std::getline(pieces, piece, ',')) {
        if (piece.empty()) continue;
        const auto dash = piece.find('-');
        const int first = std::atoi(piece.substr(0, dash).c_str());
        const int last = dash == std::string::npos ? first : std::atoi(piece.substr(dash + 1).c_str());
        for (int cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
    }
    return cpus;
}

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
        else if (name == "--user-cpu")
            options.user_cpu = std::atoi(value.c_str());
        else if (name == "--flood-cpus")
            options.flood_cpus = ParseCpuList(value);
        else if (name == "--server-pid")
            options.server_pid = std::atoi(value.c_str());
        else if (name == "--server-cpus")
            options.server_cpus = ParseCpuList(value);
    }
    if (options.port <= 0 || options.user.empty()) {
        std::fprintf(stderr,
                     "usage: %s --port N --user NAME --password PW [--attempts N] [--connections N] "
                     "[--requests N] [--attackers N] [--give-up-ms N] [--target PATH] [--user-cpu N] "
                     "[--flood-cpus LIST] [--server-pid PID --server-cpus LIST]\n",
                     argv[0]);
        std::exit(2);
    }
    return options;
}

// Keeps the calling thread on the given CPUs; none: leaves it where it may run.
void PinThisThread(const std::vector<int>& cpus) {
    if (cpus.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0)
        std::fprintf(stderr, "could not pin a thread to its CPUs\n");
}

// Clock ticks of the listed CPUs (busy and in all) and of one process, from /proc: what else ran
// on the server's CPUs shows beside what the server itself used.
struct CpuTicks {
    long long cpus_busy = 0;
    long long cpus_total = 0;
    long long process = 0;
};

CpuTicks ReadCpuTicks(const Options& options) {
    CpuTicks ticks;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] == ' ') continue;
        std::istringstream fields(line.substr(3));
        int cpu = -1;
        fields >> cpu;
        if (std::find(options.server_cpus.begin(), options.server_cpus.end(), cpu) ==
            options.server_cpus.end())
            continue;
        // user nice system idle iowait irq softirq steal: idle and iowait are the idle time.
        long long value = 0;
        for (int field = 0; field < 8 && fields >> value; ++field) {
            ticks.cpus_total += value;
            if (field != 3 && field != 4) ticks.cpus_busy += value;
        }
    }
    if (options.server_pid > 0) {
        std::ifstream process("/proc/" + std::to_string(options.server_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(process)), std::istreambuf_iterator<char>());
        // The name in parentheses may hold blanks; utime and stime are the 12th and 13th fields after it.
        std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 1)));
        std::string field;
        for (int i = 1; i <= 13 && fields >> field; ++i) {
            if (i >= 12) ticks.process += std::atoll(field.c_str());
        }
    }
    return ticks;
}

// The server's own use of its CPUs in a phase, and the share of those CPUs busy with anything else.
struct CpuUse {
    double server_cpus = 0;  // CPUs' worth
    double other_busy = 0;   // 0 to 1
};

CpuUse CpuUseBetween(const CpuTicks& before, const CpuTicks& after, double seconds) {
    CpuUse use;
    const long long hz = sysconf(_SC_CLK_TCK);
    const long long total = after.cpus_total - before.cpus_total;
    const long long server = after.process - before.process;
    if (seconds > 0 && hz > 0)
        use.server_cpus = static_cast<double>(server) / static_cast<double>(hz) / seconds;
    if (total > 0)
        use.other_busy = std::max(0.0, static_cast<double>(after.cpus_busy - before.cpus_busy - server) /
                                           static_cast<double>(total));
    return use;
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
            PinThisThread(options.flood_cpus);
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
    double seconds = 0;
    CpuUse cpu;
};

// One logged-in request at a time from the client address, at least `requests`, and on while
// `go_on` holds.
template <typename GoOn>
Latencies Measure(const Options& options, int requests, GoOn go_on) {
    Latencies result;
    const std::string request = Request(options.target, options.user, options.password);
    const CpuTicks ticks_before = ReadCpuTicks(options);
    const auto phase_start = Clock::now();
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
    result.seconds = std::chrono::duration<double>(Clock::now() - phase_start).count();
    result.cpu = CpuUseBetween(ticks_before, ReadCpuTicks(options), result.seconds);
    std::sort(result.ms.begin(), result.ms.end());
    return result;
}

void Report(const char* label, const Latencies& latencies, const Options& options) {
    std::printf("%-18s %6zu answered 200, %4d failed; p50 %7.3f ms  p99 %7.3f ms", label, latencies.ms.size(),
                latencies.failed, bench::Percentile(latencies.ms, 0.50),
                bench::Percentile(latencies.ms, 0.99));
    if (!options.server_cpus.empty()) {
        std::printf("; server %.2f CPUs, its CPUs %3.0f%% busy with other work", latencies.cpu.server_cpus,
                    100 * latencies.cpu.other_busy);
    }
    std::printf("\n");
}

// The flood in a child process of its own session: a session is one scheduling group of the
// system, and a flood that shared the user's group would slow the user's client down by sharing
// its CPU time, not the server. Started when a byte arrives on go; writes its counts to done.
pid_t StartFlood(const Options& options, int& go, int& done) {
    int go_pipe[2];
    int done_pipe[2];
    if (pipe(go_pipe) != 0 || pipe(done_pipe) != 0) return -1;
    const pid_t child = fork();
    if (child != 0) {
        close(go_pipe[0]);
        close(done_pipe[1]);
        go = go_pipe[1];
        done = done_pipe[0];
        return child;
    }
    close(go_pipe[1]);
    close(done_pipe[0]);
    setsid();
    char byte = 0;
    if (read(go_pipe[0], &byte, 1) != 1) _exit(1);
    FloodCounts counts;
    const auto start = Clock::now();
    Flood(options, counts);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string text =
        std::to_string(counts.sent.load()) + " " + std::to_string(counts.answered_401.load()) + " " +
        std::to_string(counts.answered_503.load()) + " " + std::to_string(counts.held.load()) + " " +
        std::to_string(counts.failed_connect.load()) + " " + std::to_string(seconds);
    const bool written = write(done_pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 1);
}

bool Readable(int fd) {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Before any thread starts, so the child has a whole process to itself.
    int go = -1;
    int done = -1;
    const pid_t flood = StartFlood(options, go, done);
    if (flood < 0) {
        std::perror("starting the flood");
        return 2;
    }
    // The user's client alone on its CPU, so that its own wake-ups do not wait behind the flood's.
    if (options.user_cpu >= 0) PinThisThread({options.user_cpu});

    const Latencies idle = Measure(options, options.requests, [] { return false; });
    Report("idle server:", idle, options);

    const char start = 1;
    if (write(go, &start, 1) != 1) {
        std::perror("starting the flood");
        return 2;
    }
    // Only requests made while the flood runs count; it ends when its counts arrive.
    const Latencies during = Measure(options, 0, [&] { return !Readable(done); });
    std::string counts_text(256, '\0');
    const ssize_t got = read(done, counts_text.data(), counts_text.size());
    counts_text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    int status = 0;
    waitpid(flood, &status, 0);
    long sent = 0, answered_401 = 0, answered_503 = 0, held = 0, failed_connect = 0;
    double seconds = 0;
    std::istringstream(counts_text) >> sent >> answered_401 >> answered_503 >> held >> failed_connect >>
        seconds;

    std::printf(
        "flood: %ld wrong logins at %d connections from %d addresses in %.1f s: %ld answered 401 within "
        "%d ms, %ld 503, %ld held back or closed unanswered, %ld failed connects\n",
        sent, options.connections, options.attackers, seconds, answered_401, options.give_up_ms, answered_503,
        held, failed_connect);
    Report("during the flood:", during, options);
    const double idle_p99 = bench::Percentile(idle.ms, 0.99);
    const double during_p99 = bench::Percentile(during.ms, 0.99);
    if (idle_p99 > 0 && during_p99 > 0)
        std::printf("p99 during the flood / idle: %.2f\n", during_p99 / idle_p99);
    // One line for the rounds of login_flood.sh to gather.
    std::printf(
        "round: idle_p50=%.3f idle_p99=%.3f flood_p50=%.3f flood_p99=%.3f ratio=%.3f flood_s=%.2f "
        "idle_other=%.3f flood_other=%.3f idle_server=%.3f flood_server=%.3f\n",
        bench::Percentile(idle.ms, 0.50), idle_p99, bench::Percentile(during.ms, 0.50), during_p99,
        idle_p99 > 0 ? during_p99 / idle_p99 : 0.0, seconds, idle.cpu.other_busy, during.cpu.other_busy,
        idle.cpu.server_cpus, during.cpu.server_cpus);
    const bool flood_whole = WIFEXITED(status) && WEXITSTATUS(status) == 0 && sent == options.attempts;
    return during.failed == 0 && idle.failed == 0 && flood_whole ? 0 : 1;
}
