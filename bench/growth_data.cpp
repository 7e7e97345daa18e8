// Generates Corvane data at a chosen size for bench/growth.sh, quickly (POSIX):
//   growth_data users MAILDIR N           N mailboxes after those of MAILDIR/CMAIL.USR, each a folder
//                                          with a password file and two messages, every tenth
//                                          forwarding and every seventh answering until cancelled
//   growth_data messages FOLDER N         N stored messages of 0.6 to 2 KB, every fourth with an
//                                          attachment, named 00000001.CNM upwards
//   growth_data queue FOLDER N            N queued messages, each a data and a control file
//   growth_data logs DIR MB YYYYMMDD ID   about MB MB (10^6 bytes) of logs for the 31 days up to
//                                          YYYYMMDD: a daily SMTP server log (SMTPyymmdd.LOG) and
//                                          the core's monthly log (CORVyymm.LOG); 20 of the SMTP
//                                          sessions, spread over the days, are message ID's
// The content is made up but repeatable.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kSenders[] = {"carol@example.org", "dave@example.net", "billing@shop.example",
                                    "erin@example.org", "news@lists.example.com"};
constexpr const char* kRecipients[] = {"alice@demo.corvane.test", "bob@demo.corvane.test",
                                       "nobody@demo.corvane.test"};
constexpr const char* kWords[] = {"report", "meeting", "invoice",  "minutes", "plan",    "draft",
                                  "review", "budget",  "schedule", "notes",   "summary", "order"};
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

File Create(const std::filesystem::path& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        std::fprintf(stderr, "growth_data: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return file;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    const File file = Create(path);
    std::fwrite(text.data(), 1, text.size(), file.get());
}

__attribute__((format(printf, 1, 2))) std::string Printf(const char* format, ...) {
    char buffer[512];
    std::va_list values;
    va_start(values, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, values);
    va_end(values);
    return std::string(buffer, n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    unsigned Next() { return (state_ = state_ * 1103515245u + 12345u) >> 8; }
    const char* Pick(const auto& list) { return list[Next() % std::size(list)]; }

private:
    unsigned state_;
};

// A message's Date header for the number-th message, counted back from the end of 2026.
std::string DateHeader(long number) {
    using namespace std::chrono;
    const sys_days day = sys_days(year{2026} / December / 31) - days(number / 50 % 3000);
    const year_month_day date(day);
    const weekday wd(day);
    const long second = number * 7919 % 86400;
    return Printf("%s, %02u %s %d %02ld:%02ld:%02ld +0100", kWeekdays[wd.c_encoding()],
                  static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), second / 3600, second / 60 % 60, second % 60);
}

std::string Message(long number, Random& random, std::size_t body_lines) {
    const char* from = random.Pick(kSenders);
    std::string message = Printf(
        "Received: from mail.example.org ([198.51.100.%u])\r\n\tby demo.corvane.test with SMTP; %s\r\n",
        random.Next() % 250, DateHeader(number).c_str());
    message += Printf("From: <%s>\r\nTo: <alice@demo.corvane.test>\r\n", from);
    message += Printf("Subject: The %s of week %ld\r\nDate: %s\r\nMessage-ID: <%08lX@example.org>\r\n",
                      random.Pick(kWords), number % 53 + 1, DateHeader(number).c_str(), number);
    const bool attachment = number % 4 == 0;
    message += "MIME-Version: 1.0\r\n";
    message += attachment ? "Content-Type: multipart/mixed; boundary=\"part\"\r\n\r\n--part\r\n"
                            "Content-Type: text/plain; charset=us-ascii\r\n\r\n"
                          : "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
    for (std::size_t line = 0; line < body_lines; ++line) {
        message += Printf("Line %zu of the %s: %s, %s and %s as agreed.\r\n", line + 1, random.Pick(kWords),
                          random.Pick(kWords), random.Pick(kWords), random.Pick(kWords));
    }
    if (attachment) {
        message +=
            "\r\n--part\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"data.bin\"\r\n\r\n";
        for (int line = 0; line < 8; ++line)
            message += "QmVuY2htYXJrIGRhdGEgb2YgdGhlIGdyb3d0aCBiZW5jaG1hcmssIHJlcGVhdGVkIGFnYWluLg==\r\n";
        message += "--part--\r\n";
    }
    return message;
}

int Users(const std::filesystem::path& root, long count) {
    const File list(std::fopen((root / "CMAIL.USR").c_str(), "ab"));
    if (!list) return 1;
    Random random(28);
    for (long n = 1; n <= count; ++n) {
        const std::string name = Printf("user%05ld", n);
        std::fputs(Printf("U;%s;Generated User %ld\r\n", name.c_str(), n).c_str(), list.get());
        const std::filesystem::path folder = root / name;
        std::filesystem::create_directories(folder);
        Write(folder / "PASSWD.CV", "# Corvane User Information File\r\nPOP3_access: " + name + "\r\n");
        for (long m = 1; m <= 2; ++m)
            Write(folder / Printf("%08lX.CNM", m), Message(n * 2 + m, random, 3));
        if (n % 10 == 0)
            Write(folder / "FORWARD", "Forward-To : " + name + "@example.net\r\nDeliver-Also : Y\r\n");
        if (n % 7 == 0) Write(folder / "AREPLY.CV", "Away until further notice.\r\n");
    }
    return 0;
}

int Messages(const std::filesystem::path& folder, long count) {
    std::filesystem::create_directories(folder);
    Random random(1207);
    for (long n = 1; n <= count; ++n)
        Write(folder / Printf("%08lX.CNM", n), Message(n, random, 4 + random.Next() % 16));
    return 0;
}

int Queue(const std::filesystem::path& folder, long count) {
    std::filesystem::create_directories(folder);
    Random random(101);
    for (long n = 1; n <= count; ++n) {
        const std::string id = Printf("D%07lX", n);
        const char* from = random.Pick(kSenders);
        const std::string to = Printf("someone%ld@example.org", n % 997);
        Write(folder / (id + ".QCF"), Printf("FR: %s\r\nOS: 261207%02ld%02ld%02ld\r\nBA: %s\r\n", from,
                                             n / 3600 % 24, n / 60 % 60, n % 60, to.c_str()));
        Write(folder / (id + ".QDF"), Printf("From: <%s>\r\nTo: <%s>\r\nSubject: Queued %ld\r\n"
                                             "Message-ID: <%s@demo.corvane.test>\r\n\r\nWaiting.\r\n",
                                             from, to.c_str(), n, id.c_str()));
    }
    return 0;
}

int Logs(const std::filesystem::path& dir, long megabytes, long today, const std::string& id) {
    using namespace std::chrono;
    constexpr int kDays = 31;
    std::filesystem::create_directories(dir);
    const sys_days last =
        sys_days(year{static_cast<int>(today / 10000)} / month{static_cast<unsigned>(today / 100 % 100)} /
                 day{static_cast<unsigned>(today % 100)});
    const std::uint64_t per_day = static_cast<std::uint64_t>(megabytes) * 1000000 / kDays;
    // A session is about 260 bytes of SMTP lines and a core line: the id's sessions come every
    // so many of them, 20 in all.
    const std::uint64_t sessions = static_cast<std::uint64_t>(megabytes) * 1000000 / 260;
    const std::uint64_t every = sessions / 20 > 0 ? sessions / 20 : 1;
    Random random(1207);
    File core;
    unsigned core_month = 0;
    std::uint64_t session = 0;
    for (int back = kDays - 1; back >= 0; --back) {
        const year_month_day date(last - days(back));
        const int y = static_cast<int>(date.year()) % 100;
        const unsigned m = static_cast<unsigned>(date.month());
        const unsigned d = static_cast<unsigned>(date.day());
        if (!core || core_month != m) {
            core = File(std::fopen((dir / Printf("CORV%02d%02u.LOG", y, m)).c_str(), "ab"));
            if (!core) return 1;
            core_month = m;
        }
        const File smtp = Create(dir / Printf("SMTP%02d%02u%02u.LOG", y, m, d));
        const int stamp_day = static_cast<int>(date.year()) * 10000 + static_cast<int>(m * 100 + d);
        std::uint64_t written = 0;
        for (int second = 0; written < per_day; second = (second + 1) % 86400, ++session) {
            const int h = second / 3600, mi = second / 60 % 60, s = second % 60;
            const std::string message = session % every == every / 2
                                            ? id
                                            : Printf("%08llX", static_cast<unsigned long long>(session));
            const char* from = random.Pick(kSenders);
            const char* to = random.Pick(kRecipients);
            const std::string lines = Printf("%d %02d%02d%02d [192.0.2.%u] MAIL FROM:<%s>\r\n", stamp_day, h,
                                             mi, s, random.Next() % 250, from) +
                                      Printf("%d %02d%02d%02d [192.0.2.%u] RCPT TO:<%s>\r\n", stamp_day, h,
                                             mi, s, random.Next() % 250, to) +
                                      Printf("%d %02d%02d%02d [192.0.2.%u] 250 queued as %s\r\n", stamp_day,
                                             h, mi, s, random.Next() % 250, message.c_str());
            const std::string core_line = Printf("%d %02d%02d%02d Message %s delivered to %s\r\n", stamp_day,
                                                 h, mi, s, message.c_str(), to);
            std::fwrite(lines.data(), 1, lines.size(), smtp.get());
            std::fwrite(core_line.data(), 1, core_line.size(), core.get());
            written += lines.size() + core_line.size();
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "users" && argc == 4) return Users(argv[2], std::atol(argv[3]));
    if (mode == "messages" && argc == 4) return Messages(argv[2], std::atol(argv[3]));
    if (mode == "queue" && argc == 4) return Queue(argv[2], std::atol(argv[3]));
    if (mode == "logs" && argc == 6) return Logs(argv[2], std::atol(argv[3]), std::atol(argv[4]), argv[5]);
    std::fprintf(stderr, "usage: see the head of growth_data.cpp\n");
    return 2;
}
