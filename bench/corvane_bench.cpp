// The queue report, the log tail, the Holdgate summary, the alias file and the mailbox page on
// large inputs, in temporary folders removed at exit. Targets: the page form for 10000 queued
// messages under 200 ms; the tail of a 1 GB log no slower than that of a 1 MB log; the summary of
// a 100 MB log under 1 s, holding memory that grows with the number of days, not with the size of
// the file; a new alias in a file of 20000 records under 100 ms; the mailbox page of a folder of
// 50000 files under 200 ms; a 1 MiB attachment's download from the loaded message and as it is
// decoded from the file, with the heap each holds at its peak; the message list of 20000
// messages sorted by the folder listing and by sender.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "bench_folder.h"
#include "corvane/alias_file.h"
#include "corvane/log_files.h"
#include "corvane/queue_report.h"
#include "mail/mail_wrapper.h"
#include "mail/part_stream.h"
#include "pages/log_summary_section.h"
#include "pages/mailbox_page.h"
#include "pages/message_list_page.h"
#include "pages/queue_section.h"
#include "platform/clock.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

// Live and peak bytes of the heap, kept by the replaced operator new and delete below.
std::atomic<std::int64_t> g_live_bytes{0};
std::atomic<std::int64_t> g_peak_bytes{0};

void CountAllocation(std::int64_t bytes) {
    const std::int64_t live = g_live_bytes.fetch_add(bytes) + bytes;
    std::int64_t peak = g_peak_bytes.load();
    while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live)) {
    }
}

void WriteFile(const fs::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

struct Corvane {
    platform::Files files;
    std::unique_ptr<platform::Registry> registry = platform::MakeSystemRegistry();
    platform::SystemClock clock;
    text::LogList session{1000};
    corvane::SystemMachine machine{files, *registry, clock};
    corvane::CorvaneContext context{machine.machine(), session};
};

Corvane& TheCorvane() {
    static Corvane corvane;
    return corvane;
}

void BM_QueueReportPage(benchmark::State& state) {
    const int messages = static_cast<int>(state.range(0));
    static BenchFolder folder("queue");
    static bool filled = false;
    if (!filled) {
        char id[16];
        for (int i = 0; i < messages; ++i) {
            std::snprintf(id, sizeof id, "A%07d", i);
            WriteFile(folder.path() / (std::string(id) + ".QDF"), std::string(2000, 'm'));
            WriteFile(folder.path() / (std::string(id) + ".QCF"),
                      "FR: sender" + std::to_string(i) +
                          "@example.test\r\nOS: 261207203015\r\nBA: rcpt@example.test\r\nHP: 1\r\n");
        }
        filled = true;
    }
    corvane::CorvaneSettings settings;
    settings.MailQueueDir = folder.path().string();
    settings.SmtpQueueDir = settings.MailQueueDir;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string html =
            pages::RenderQueueReport(corvane::ReadQueueReport(TheCorvane().context, settings)).str();
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["messages"] = messages;
    state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_QueueReportPage)->Arg(10000)->Unit(benchmark::kMillisecond);

// A log of the given size whose last MiB (all of a smaller log) holds real lines; everything
// before is a hole in the file, so a 1 GB log costs the disk no more than the 1 MB one.
fs::path LogOfSize(const BenchFolder& folder, std::uintmax_t size) {
    const fs::path path = folder.path() / ("log-" + std::to_string(size) + ".LOG");
    std::string lines;
    const auto tail_size = static_cast<std::size_t>(std::min<std::uintmax_t>(size, 1 << 20));
    for (int i = 0; lines.size() < tail_size; ++i)
        lines += "20261207 083015 SMTP session " + std::to_string(i) + " from 192.0.2.7: 250 OK queued\r\n";
    lines.resize(tail_size);
    WriteFile(path, "");
    fs::resize_file(path, size - tail_size);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return path;
}

void BM_ReadLogTail(benchmark::State& state) {
    static BenchFolder folder("tail");
    static std::map<std::int64_t, fs::path> logs;
    if (!logs.contains(state.range(0)))
        logs[state.range(0)] = LogOfSize(folder, static_cast<std::uintmax_t>(state.range(0)));
    const fs::path& path = logs[state.range(0)];
    auto& context = TheCorvane().context;
    std::size_t text = 0;
    for (auto _ : state) {
        const corvane::LogTail tail = corvane::ReadLogTail(context, path.string(), corvane::kDefaultLogCut);
        text = tail.text.size();
        benchmark::DoNotOptimize(tail.text.data());
    }
    state.counters["file_mb"] = static_cast<double>(state.range(0)) / 1e6;
    state.counters["text_bytes"] = static_cast<double>(text);
}
BENCHMARK(BM_ReadLogTail)->Arg(1000000)->Arg(1000000000)->Unit(benchmark::kMicrosecond);

// A week of Holdgate lines of about 90 bytes, the days in order, filling size bytes.
fs::path HoldgateLog(const BenchFolder& folder, std::size_t size) {
    const fs::path path = folder.path() / ("hg-" + std::to_string(size) + ".LOG");
    static constexpr char kCodes[] = "___________NNNNOOUWLH";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    const std::size_t lines = size / 90;
    char line[160];
    for (std::size_t i = 0; written < size; ++i) {
        const std::size_t day = std::min<std::size_t>(i * 7 / lines, 6);
        const std::size_t second = i % 86400;
        const int n = std::snprintf(line, sizeof line,
                                    "%c 202612%02zu %02zu%02zu%02zu 192.0.2.%zu <sender%zu@example.test> "
                                    "<rcpt@example.test> mx.example.test\r\n",
                                    kCodes[i % (sizeof kCodes - 1)], day + 7, second / 3600, second / 60 % 60,
                                    second % 60, i % 250, i % 1000);
        out.write(line, n);
        written += static_cast<std::size_t>(n);
    }
    return path;
}

void BM_LogSummary(benchmark::State& state) {
    static BenchFolder folder("holdgate");
    const auto size = static_cast<std::size_t>(state.range(0));
    static std::map<std::size_t, fs::path> logs;
    if (!logs.contains(size)) logs[size] = HoldgateLog(folder, size);
    const fs::path& path = logs[size];
    const platform::Files& files = TheCorvane().files;
    std::string html;
    for (auto _ : state) {
        html = pages::RenderLogSummary(corvane::LogSummary(files, path.string())).str();
        benchmark::DoNotOptimize(html.data());
    }
    html.clear();
    html.shrink_to_fit();
    const std::int64_t before = g_live_bytes.load();
    g_peak_bytes.store(before);
    std::size_t days = 0;
    {
        const corvane::HoldgateSummary summary = corvane::LogSummary(files, path.string());
        html = pages::RenderLogSummary(summary).str();
        days = summary.days.size();
    }
    const std::int64_t peak = g_peak_bytes.load();
    state.counters["file_mb"] = static_cast<double>(size) / 1e6;
    state.counters["days"] = static_cast<double>(days);
    // Everything reading and rendering held at its peak, the 1 MiB read piece, the summary and the
    // page included.
    state.counters["peak_heap_kib"] = static_cast<double>(peak - before) / 1024;
}
BENCHMARK(BM_LogSummary)->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond);

void BM_CreateAlias(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    static BenchFolder folder("alias");
    std::vector<std::string> lines;
    char alias[32];
    for (int i = 0; i < records; ++i) {
        std::snprintf(alias, sizeof alias, "alias%06d", i * 2);
        lines.push_back(std::string(alias) + "=user" + std::to_string(i) + "@example.test");
    }
    corvane::CorvaneSettings settings;
    settings.AliasFile = (folder.path() / "ALIAS.DAT").string();
    WriteFile(settings.AliasFile, corvane::AliasFileBytes(lines));
    // Each new alias lands in the middle of the sorted list; the file grows by one record a round.
    int next = 0;
    for (auto _ : state) {
        std::snprintf(alias, sizeof alias, "alias%06d", (next++ % records) * 2 + 1);
        if (!corvane::CreateAlias(TheCorvane().context, settings, alias, "new@example.test"))
            state.SkipWithError("alias not created");
    }
    state.counters["records"] = records;
    state.counters["file_mb"] = static_cast<double>(fs::file_size(settings.AliasFile)) / 1e6;
}
BENCHMARK(BM_CreateAlias)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MailboxPage(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    static BenchFolder folder("mailbox");
    static bool filled = false;
    const fs::path mailbox = folder.path() / "MAIL" / "bob";
    if (!filled) {
        fs::create_directories(mailbox);
        char name[16];
        for (int i = 0; i < files; ++i) {
            std::snprintf(name, sizeof name, "%08X.CNM", i);
            WriteFile(mailbox / name, std::string(300, 'm'));
        }
        WriteFile(mailbox / "PASSWD.CV", "POP3_access: pw\r\n");
        WriteFile(mailbox / "AREPLY.CV", "Away.");
        WriteFile(folder.path() / "MAIL" / "CMAIL.USR", "U;bob;Bob Example\r\n");
        filled = true;
    }
    corvane::CorvaneSettings settings;
    settings.MailboxRoot = (folder.path() / "MAIL").string() + "/";
    settings.PostmasterName = "ADMIN";
    std::size_t bytes = 0;
    for (auto _ : state) {
        http::Params params = {"action=mailbox", "service=autoreply"};
        const std::string html =
            pages::BuildMailboxPage({TheCorvane().context, settings, "bob"}, params).str();
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["files"] = files;
    state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MailboxPage)->Arg(50000)->Unit(benchmark::kMillisecond);

// A message list of 20000 messages, each of about 2.5 KB: arg 0 sorts by date, 1 by size (both
// from the folder listing), 2 by sender and 3 searches senders and subjects (each header read up
// to its bound).
void BM_MessageList(benchmark::State& state) {
    static BenchFolder folder("messages");
    static bool filled = false;
    const fs::path mailbox = folder.path() / "MAIL" / "bob";
    if (!filled) {
        fs::create_directories(mailbox);
        char name[16];
        for (int i = 0; i < 20000; ++i) {
            std::snprintf(name, sizeof name, "%08X.CNM", i);
            const std::string number = std::to_string(i);
            WriteFile(mailbox / name,
                      "Received: from mx.example.net by mail.example.test; Tue, 5 Mar 2024 10:00:00 +0000\r\n"
                      "Message-ID: <" +
                          number + "@example.test>\r\nFrom: Sender <sender" + number +
                          "@example.test>\r\nTo: bob@example.test\r\nSubject: message " + number +
                          "\r\nDate: Tue, 5 Mar 2024 10:00:00 +0000\r\n\r\n" + std::string(2000, 'm') +
                          "\r\n");
        }
        WriteFile(mailbox / "PASSWD.CV", "POP3_access: pw\r\n");
        WriteFile(folder.path() / "MAIL" / "CMAIL.USR", "U;bob;Bob Example\r\n");
        filled = true;
    }
    corvane::CorvaneSettings settings;
    settings.MailboxRoot = (folder.path() / "MAIL").string() + "/";
    settings.PostmasterName = "ADMIN";
    const char* const asked[] = {"sort=date", "sort=size", "sort=from", "search=sender1999"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        http::Params params = {"action=mailbox", "service=messages", asked[state.range(0)]};
        const std::string html =
            pages::BuildMessageList({TheCorvane().context, settings, "bob"}, params).str();
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MessageList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A message whose part 2 is a base64 attachment of size bytes, in lines of 76 characters.
fs::path AttachmentMessage(const BenchFolder& folder, std::size_t size) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string message =
        "Subject: attachment\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\ntext\r\n"
        "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < size / 3; ++i) {
        state = state * 1103515245u + 12345u;
        for (const int shift : {18, 12, 6, 0})
            message += kAlphabet[(state >> (shift + 8)) & 63];
        if (i % 19 == 18) message += "\r\n";
    }
    message += "\r\n--B--\r\n";
    const fs::path path = folder.path() / ("attachment-" + std::to_string(size) + ".CNM");
    WriteFile(path, message);
    return path;
}

// Arg 0: the loaded message's part, arg 1: the part as it is decoded from the file.
void BM_PartDownload(benchmark::State& state) {
    static BenchFolder folder("parts");
    static const fs::path path = AttachmentMessage(folder, 1 << 20);
    const bool streamed = state.range(0) == 1;
    const platform::Files& files = TheCorvane().files;
    mail::MailLocale locale;
    std::string piece(16384, '\0');
    const auto download = [&] {
        std::size_t sent = 0;
        if (streamed) {
            const auto stream = mail::PartStream::Open(files, path.string(), 2, locale);
            while (const std::size_t n = stream->Read(piece.data(), piece.size()))
                sent += n;
        } else {
            mail::TMailWrapper wrapper(files, locale);
            wrapper.MessageFile = path.string();
            wrapper.LoadMessage();
            std::string body;
            std::vector<std::string> headers;
            wrapper.StreamPart(body, 2, headers);
            sent = body.size();
        }
        return sent;
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(download());
    const std::int64_t before = g_live_bytes.load();
    g_peak_bytes.store(before);
    download();
    state.counters["peak_heap_kib"] = static_cast<double>(g_peak_bytes.load() - before) / 1024;
}
BENCHMARK(BM_PartDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Out of line, so the compiler never sees the replaced operator new's block reach free() and
// warns of a mismatch that is none.
void* operator new(std::size_t size) __attribute__((noinline));
void operator delete(void* block) noexcept __attribute__((noinline));

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    CountAllocation(static_cast<std::int64_t>(malloc_usable_size(block)));
    return block;
}
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    CountAllocation(-static_cast<std::int64_t>(malloc_usable_size(block)));
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
