// Time and peak memory of a log search and a message trace over a month of logs (POSIX).
//   log_search_bench generate DIR MIB     writes about MIB MiB of logs for December 2026 into DIR
//   log_search_bench search DIR TEXT MODULE DAYS     (MODULE "all" for every log)
//   log_search_bench trace DIR TEXT DAYS
// Each measuring run is a process of its own, so its peak resident size is its own.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "corvane/corvane_settings.h"
#include "corvane/log_search.h"
#include "platform/files.h"

namespace {

constexpr int kDays = 30;
constexpr std::size_t kLogCut = 64000;

corvane::CorvaneSettings SettingsFor(const std::string& dir) {
    corvane::CorvaneSettings settings;
    settings.Logs.core = dir + "/CORV~Y~M.LOG";
    settings.Logs.smtp_server = dir + "/SMTP~Y~M~D.LOG";
    return settings;
}

platform::LocalTime Today() {
    platform::LocalTime today;
    today.year = 2026;
    today.month = 12;
    today.day = kDays;
    return today;
}

long PeakResidentKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A quarter of the bytes go to the month's core log, the rest to the SMTP server's days; one in
// 200,000 SMTP sessions is that of message 5EED0001, which the core log mentions too.
int Generate(const std::string& dir, long mib) {
    std::filesystem::create_directories(dir);
    const std::uint64_t per_day = static_cast<std::uint64_t>(mib) * 1024 * 1024 / kDays;
    std::FILE* core = std::fopen((dir + "/CORV2612.LOG").c_str(), "wb");
    if (!core) return 1;
    unsigned seed = 1207;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const char* senders[] = {"carol@example.org", "dave@example.net", "billing@shop.example",
                             "erin@example.org"};
    const char* recipients[] = {"alice@demo.corvane.test", "bob@demo.corvane.test",
                                "nobody@demo.corvane.test"};
    char line[256];
    std::uint64_t session = 0;
    for (int day = 1; day <= kDays; ++day) {
        char name[64];
        std::snprintf(name, sizeof name, "/SMTP2612%02d.LOG", day);
        std::FILE* smtp = std::fopen((dir + name).c_str(), "wb");
        if (!smtp) return 1;
        std::uint64_t written = 0;
        for (int second = 0; written < per_day * 3 / 4; second = (second + 1) % 86400, ++session) {
            const int h = second / 3600, m = second / 60 % 60, s = second % 60;
            char id[16];
            std::snprintf(id, sizeof id, session % 200000 == 7 ? "5EED0001" : "%08llX",
                          static_cast<unsigned long long>(session));
            const char* from = senders[next() % 4];
            const char* to = recipients[next() % 3];
            const int n = std::snprintf(line, sizeof line,
                                        "202612%02d %02d%02d%02d [192.0.2.%u] MAIL FROM:<%s>\r\n"
                                        "202612%02d %02d%02d%02d [192.0.2.%u] RCPT TO:<%s>\r\n"
                                        "202612%02d %02d%02d%02d [192.0.2.%u] 250 queued as %s\r\n",
                                        day, h, m, s, next() % 250, from, day, h, m, s, next() % 250, to, day,
                                        h, m, s, next() % 250, id);
            std::fwrite(line, 1, static_cast<std::size_t>(n), smtp);
            const int c =
                std::snprintf(line, sizeof line, "202612%02d %02d%02d%02d Message %s delivered to %s\r\n",
                              day, h, m, s, id, to);
            std::fwrite(line, 1, static_cast<std::size_t>(c), core);
            written += static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(c) / 3;
        }
        std::fclose(smtp);
    }
    std::fclose(core);
    return 0;
}

int Measure(const std::string& dir, const std::string& text, const std::string& module, int days,
            bool trace) {
    const platform::Files files;
    const corvane::CorvaneSettings settings = SettingsFor(dir);
    const auto start = std::chrono::steady_clock::now();
    corvane::LogSearchResult result =
        corvane::SearchLogs(files, settings, Today(), {text, module, days}, kLogCut);
    if (trace) corvane::PutInTimeOrder(result);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t read = 0;
    for (const auto& file : result.files)
        read += files.Stat(file.name).size;
    std::printf("%-6s %-12s %-6s %2d days: %6.2f s, %5.0f MiB read, %5zu lines shown%s, peak %ld KiB\n",
                trace ? "trace" : "search", text.c_str(), module.empty() ? "all" : module.c_str(), days,
                seconds, static_cast<double>(read) / (1024 * 1024), result.matches.size(),
                result.truncated ? " (LogCut)" : "", PeakResidentKib());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 4) return Generate(argv[2], std::atol(argv[3]));
    if (mode == "search" && argc == 6) {
        const std::string module = argv[4];
        return Measure(argv[2], argv[3], module == "all" ? "" : module, std::atoi(argv[5]), false);
    }
    if (mode == "trace" && argc == 5) return Measure(argv[2], argv[3], "", std::atoi(argv[4]), true);
    std::fprintf(stderr, "usage: see the head of log_search_bench.cpp\n");
    return 2;
}
