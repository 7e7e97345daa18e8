// Throughput of the message parser beside GMime's on the same messages held in memory, and the
// time of one mailbox reader page of 20 messages of about 100 KB (target: under 20 ms).
//
// The corpus: every tests/oracle/messages/*.eml and demo/MAIL/*/*.CNM file of the repository,
// and 200 generated messages (fixed seed): 8bit UTF-8 text, quoted-printable ISO-8859-1 text,
// multipart/alternative, and base64 attachments of 1 KB to 1 MB. Each iteration parses every
// message and decodes every leaf part; text parts are also converted to Windows-1252, the
// system charset the reader shows text in, so both parsers do the same work.
//
//   mime_bench --write-corpus DIR   writes the corpus to DIR (for bench/mime_bench_python.py)
//   mime_bench --corpus DIR [...]   measures the files of DIR instead of generating them
//
// The GMime benchmarks are built when pkg-config finds gmime-3.0 (Debian: libgmime-3.0-dev).
// bench/mime_bench.sh builds the release preset and prints the comparison with Python's email.
#include <benchmark/benchmark.h>

#ifdef MIME_BENCH_GMIME
#include <gmime/gmime.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_folder.h"
#include "corvane/corvane_context.h"
#include "mail/mail_locale.h"
#include "mail/mime_message.h"
#include "pages/page_request.h"
#include "pages/reader_page.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

struct CorpusFile {
    std::string name;
    std::string bytes;
};

struct Corpus {
    std::vector<CorpusFile> files;
    std::int64_t total_bytes = 0;
};

// splitmix64: the same sequence on every machine, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    std::size_t Between(std::size_t low, std::size_t high) { return low + Below(high - low + 1); }
    // Sizes spread evenly over the orders of magnitude between low and high.
    std::size_t LogBetween(std::size_t low, std::size_t high) {
        const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
        const double log_low = std::log(static_cast<double>(low));
        const double log_high = std::log(static_cast<double>(high));
        return static_cast<std::size_t>(std::exp(log_low + unit * (log_high - log_low)));
    }

private:
    std::uint64_t state_;
};

// Words in UTF-8; some have letters of ISO-8859-1, some of Windows-1252 only, some of neither.
constexpr std::string_view kWords[] = {
    "the",      "mail",     "server",   "queue",    "message", "delivery", "report",     "meeting",
    "Monday",   "budget",   "attached", "please",   "review",  "and",      "of",         "to",
    "for",      "with",     "account",  "password", "mailbox", "folder",   "weekly",     "summary",
    "café",     "naïve",    "Zürich",   "façade",   "über",    "déjà",     "résumé",     "crème",
    "brûlée",   "Ångström", "São",      "Paulo",    "niño",    "jalapeño", "smørrebrød", "€50",
    "«quoted»", "£100",     "—",        "Łódź",     "Straße",  "Ærø",      "señor",      "coöperate",
};

std::string TextOfSize(Random& random, std::size_t size) {
    std::string text;
    text.reserve(size + 100);
    std::size_t line = 0;
    while (text.size() < size) {
        const std::string_view word = kWords[random.Below(std::size(kWords))];
        if (line > 0 && line + 1 + word.size() > 72) {
            text += random.Below(8) == 0 ? "\r\n\r\n" : "\r\n";
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += word;
        line += word.size();
    }
    return text + "\r\n";
}

// Code points above U+00FF become "?".
std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += utf8[i++];
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length == 2 && i + 1 < utf8.size()) {
            const unsigned code = ((lead & 0x1FU) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3FU);
            out += code < 0x100 ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

std::string QuotedPrintable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 11 / 10);
    std::size_t line = 0;
    auto put = [&](std::string_view piece) {
        if (line + piece.size() > 75) {
            out += "=\r\n";
            line = 0;
        }
        out += piece;
        line += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            line = 0;
            ++i;
            continue;
        }
        const bool line_ends = i + 1 == text.size() || text[i + 1] == '\r';
        if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !line_ends)) {
            put(std::string_view(&text[i], 1));
        } else {
            const char escaped[] = {'=', kHex[c >> 4], kHex[c & 15]};
            put(std::string_view(escaped, 3));
        }
    }
    return out;
}

std::string Base64Lines(std::string_view data) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(data.size() * 4 / 3 + data.size() / 57 * 2 + 8);
    std::size_t line = 0;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, data.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0U);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
        if ((line += 4) == 76) {
            out += "\r\n";
            line = 0;
        }
    }
    if (line > 0) out += "\r\n";
    return out;
}

std::string RandomBytes(Random& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t value = random.Next();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            bytes[i + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
    return bytes;
}

std::string Html(std::string_view text) {
    std::string html = "<html><head><title>Report</title></head><body>\r\n<p>";
    for (const char c : text) {
        switch (c) {
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '&':
                html += "&amp;";
                break;
            default:
                html += c;
        }
    }
    return html + "</p>\r\n</body></html>\r\n";
}

std::string Headers(Random& random, int number) {
    const std::string n = std::to_string(number);
    std::string subject = random.Below(3) == 0 ? "=?UTF-8?Q?R=C3=A9sum=C3=A9_of_the_week_" + n + "?="
                                               : "Weekly report number " + n;
    return "Received: from relay" + std::to_string(random.Below(9)) + ".example.test ([192.0.2." +
           std::to_string(random.Between(1, 254)) + "])\r\n\tby mail.example.test with SMTP id " + n +
           "\r\n\tfor <bob@example.test>; Tue, 18 Feb 2025 08:01:00 +0100\r\n"
           "From: \"Sender " +
           n + "\" <sender" + n +
           "@example.test>\r\n"
           "To: Bob Example <bob@example.test>, carol@example.test\r\n"
           "Subject: " +
           subject +
           "\r\n"
           "Date: Tue, 18 Feb 2025 08:01:00 +0100\r\n"
           "Message-ID: <gen-" +
           n +
           "@example.test>\r\n"
           "MIME-Version: 1.0\r\n";
}

// A part's header and body, without the delimiter line before it.
std::string TextPart(Random& random, std::size_t size, bool quoted_printable_latin1) {
    const std::string text = TextOfSize(random, size);
    if (quoted_printable_latin1) {
        return "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: "
               "quoted-printable\r\n\r\n" +
               QuotedPrintable(Utf8ToLatin1(text));
    }
    return "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + text;
}

std::string AlternativePart(Random& random, std::size_t size, const std::string& boundary) {
    const std::string text = TextOfSize(random, size);
    return "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary +
           "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: "
           "quoted-printable\r\n\r\n" +
           QuotedPrintable(text) + "--" + boundary +
           "\r\nContent-Type: text/html; charset=\"iso-8859-1\"\r\nContent-Transfer-Encoding: "
           "quoted-printable\r\n\r\n" +
           QuotedPrintable(Utf8ToLatin1(Html(text))) + "--" + boundary + "--\r\n";
}

std::string AttachmentPart(Random& random, std::size_t size, int number) {
    static constexpr std::string_view kTypes[][2] = {{"application/pdf", "pdf"},
                                                     {"image/jpeg", "jpg"},
                                                     {"application/zip", "zip"},
                                                     {"application/octet-stream", "bin"}};
    const auto& type = kTypes[random.Below(std::size(kTypes))];
    const std::string name = "file-" + std::to_string(number) + "." + std::string(type[1]);
    return "Content-Type: " + std::string(type[0]) + "; name=\"" + name +
           "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
           "\"\r\n\r\n" + Base64Lines(RandomBytes(random, size));
}

std::string Mixed(const std::string& boundary, const std::vector<std::string>& parts) {
    std::string message = "Content-Type: multipart/mixed; boundary=\"" + boundary +
                          "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
    for (const auto& part : parts)
        message += "--" + boundary + "\r\n" + part;
    return message + "--" + boundary + "--\r\n";
}

std::string Boundary(Random& random, int number, int depth) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random.Next()));
    return "----=_Part_" + std::to_string(number) + "_" + std::to_string(depth) + "." + hex;
}

// Five kinds in turn: 8bit UTF-8 text, quoted-printable ISO-8859-1 text, multipart/alternative,
// text with one to three attachments, and alternative text with one attachment.
std::string GeneratedMessage(Random& random, int number) {
    std::string message = Headers(random, number);
    switch (number % 5) {
        case 0:
            return message + TextPart(random, random.Between(2000, 60000), false);
        case 1:
            return message + TextPart(random, random.Between(2000, 60000), true);
        case 2:
            return message +
                   AlternativePart(random, random.Between(2000, 60000), Boundary(random, number, 0));
        case 3: {
            std::vector<std::string> parts{TextPart(random, random.Between(200, 4000), false)};
            const std::size_t attachments = random.Between(1, 3);
            for (std::size_t i = 0; i < attachments; ++i)
                parts.push_back(AttachmentPart(random, random.LogBetween(1000, 1000000), number));
            return message + Mixed(Boundary(random, number, 0), parts);
        }
        default: {
            std::vector<std::string> parts{
                AlternativePart(random, random.Between(1000, 20000), Boundary(random, number, 1)),
                AttachmentPart(random, random.LogBetween(1000, 1000000), number)};
            return message + Mixed(Boundary(random, number, 0), parts);
        }
    }
}

// A reader page message of about 100 KB: text, quoted-printable text, or text with an attachment.
std::string ReaderMessage(Random& random, int number) {
    std::string message = Headers(random, number);
    switch (number % 3) {
        case 0:
            return message + TextPart(random, 100000, false);
        case 1:
            return message + TextPart(random, 92000, true);
        default:
            return message + Mixed(Boundary(random, number, 0),
                                   {TextPart(random, 2000, false), AttachmentPart(random, 72000, number)});
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void WriteFile(const fs::path& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// The files of the folder whose names end with the extension, in name order.
std::vector<fs::path> FilesOf(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

Corpus BuiltCorpus() {
    Corpus corpus;
    const fs::path source = MIME_BENCH_SOURCE_DIR;
    for (const auto& path : FilesOf(source / "tests" / "oracle" / "messages", ".eml"))
        corpus.files.push_back({"repo-oracle-" + path.filename().string(), ReadFile(path)});
    std::vector<fs::path> mailboxes;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(source / "demo" / "MAIL", error)) {
        if (entry.is_directory()) mailboxes.push_back(entry.path());
    }
    std::sort(mailboxes.begin(), mailboxes.end());
    for (const auto& mailbox : mailboxes) {
        for (const auto& path : FilesOf(mailbox, ".CNM")) {
            corpus.files.push_back(
                {"repo-demo-" + mailbox.filename().string() + "-" + path.filename().string(),
                 ReadFile(path)});
        }
    }
    if (corpus.files.empty())
        std::cerr << "mime_bench: no repository messages found below " << source << "\n";
    Random random(20250218);
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "gen-%03d.eml", i);
        corpus.files.push_back({name, GeneratedMessage(random, i)});
    }
    return corpus;
}

Corpus CorpusOfFolder(const fs::path& folder) {
    Corpus corpus;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths)
        corpus.files.push_back({path.filename().string(), ReadFile(path)});
    return corpus;
}

std::string g_corpus_folder;  // --corpus

const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus built = g_corpus_folder.empty() ? BuiltCorpus() : CorpusOfFolder(g_corpus_folder);
        for (const auto& file : built.files)
            built.total_bytes += static_cast<std::int64_t>(file.bytes.size());
        return built;
    }();
    return corpus;
}

void SetCorpusCounters(benchmark::State& state, std::size_t parts, std::size_t decoded) {
    const Corpus& corpus = TheCorpus();
    state.SetBytesProcessed(state.iterations() * corpus.total_bytes);
    state.counters["files"] = static_cast<double>(corpus.files.size());
    state.counters["corpus_mb"] = static_cast<double>(corpus.total_bytes) / 1e6;
    state.counters["leaf_parts"] = static_cast<double>(parts);
    state.counters["decoded_mb"] = static_cast<double>(decoded) / 1e6;
}

mail::MailLocale BenchLocale() {
    mail::MailLocale locale;
    locale.system_charset = mail::CharsetId::kWindows1252;
    locale.formats.short_date = "M/d/yyyy";
    locale.formats.long_time = "h:mm:ss tt";
    locale.formats.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return locale;
}

struct Tally {
    std::size_t parts = 0;
    std::size_t decoded = 0;
};

void DecodeLeaves(mail::TMimePart& part, Tally& tally) {
    if (part.Children.empty()) {
        part.DecodeBody();
        ++tally.parts;
        tally.decoded += part.DecodedBody.size();
        return;
    }
    for (const auto& child : part.Children)
        DecodeLeaves(*child, tally);
}

void CountLeaves(const mail::TMimePart& part, Tally& tally) {
    if (part.Children.empty()) ++tally.parts;
    for (const auto& child : part.Children)
        CountLeaves(*child, tally);
}

// Only the copy into the message and its cutting into lines, the first step of the parse.
void BM_OursSetSource(benchmark::State& state) {
    const Corpus& corpus = TheCorpus();
    const mail::MailLocale locale = BenchLocale();
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const auto& file : corpus.files) {
            mail::TMimeMess mess(locale);
            mess.SetSource(file.bytes);
            lines += mess.SourceLines.size();
        }
        benchmark::DoNotOptimize(lines);
    }
    SetCorpusCounters(state, 0, 0);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_OursSetSource)->Unit(benchmark::kMillisecond);

void BM_OursParse(benchmark::State& state) {
    const Corpus& corpus = TheCorpus();
    const mail::MailLocale locale = BenchLocale();
    Tally tally;
    for (auto _ : state) {
        tally = {};
        for (const auto& file : corpus.files) {
            mail::TMimeMess mess(locale);
            mess.SetSource(file.bytes);
            mess.Parse();
            CountLeaves(mess.RootPart, tally);
        }
        benchmark::DoNotOptimize(tally);
    }
    SetCorpusCounters(state, tally.parts, 0);
}
BENCHMARK(BM_OursParse)->Unit(benchmark::kMillisecond);

void BM_OursParseDecode(benchmark::State& state) {
    const Corpus& corpus = TheCorpus();
    const mail::MailLocale locale = BenchLocale();
    Tally tally;
    for (auto _ : state) {
        tally = {};
        for (const auto& file : corpus.files) {
            mail::TMimeMess mess(locale);
            mess.SetSource(file.bytes);
            mess.Parse();
            DecodeLeaves(mess.RootPart, tally);
        }
        benchmark::DoNotOptimize(tally);
    }
    SetCorpusCounters(state, tally.parts, tally.decoded);
}
BENCHMARK(BM_OursParseDecode)->Unit(benchmark::kMillisecond);

#ifdef MIME_BENCH_GMIME

// The part's content with its transfer encoding undone, for text converted to Windows-1252
// unless it declares no charset (ours assumes the system charset then, and converts nothing).
std::size_t GMimeDecode(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) return 0;
    GMimeStream* out = g_mime_stream_mem_new();
    GMimeFilter* charset_filter = nullptr;
    if (GMIME_IS_TEXT_PART(part)) {
        const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
        if (charset != nullptr && g_ascii_strcasecmp(charset, "windows-1252") != 0)
            charset_filter = g_mime_filter_charset_new(charset, "windows-1252");
    }
    if (charset_filter != nullptr) {
        GMimeStream* filtered = g_mime_stream_filter_new(out);
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), charset_filter);
        g_object_unref(charset_filter);
        g_mime_data_wrapper_write_to_stream(content, filtered);
        g_mime_stream_flush(filtered);
        g_object_unref(filtered);
    } else {
        g_mime_data_wrapper_write_to_stream(content, out);
    }
    const std::size_t size = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out))->len;
    g_object_unref(out);
    return size;
}

// Every leaf part below the object, into encapsulated messages too, as ours walks them.
void GMimeWalk(GMimeObject* object, bool decode, Tally& tally) {
    if (object == nullptr) return;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            GMimeWalk(g_mime_multipart_get_part(multipart, i), decode, tally);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (message != nullptr) GMimeWalk(g_mime_message_get_mime_part(message), decode, tally);
    } else if (GMIME_IS_PART(object)) {
        ++tally.parts;
        if (decode) tally.decoded += GMimeDecode(GMIME_PART(object));
    }
}

void GMimeParseCorpus(bool decode, Tally& tally) {
    for (const auto& file : TheCorpus().files) {
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(file.bytes.data(), file.bytes.size());
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        g_object_unref(stream);
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        g_object_unref(parser);
        if (message == nullptr) continue;
        GMimeWalk(g_mime_message_get_mime_part(message), decode, tally);
        g_object_unref(message);
    }
}

void BM_GMimeParse(benchmark::State& state) {
    Tally tally;
    for (auto _ : state) {
        tally = {};
        GMimeParseCorpus(false, tally);
        benchmark::DoNotOptimize(tally);
    }
    SetCorpusCounters(state, tally.parts, 0);
}
BENCHMARK(BM_GMimeParse)->Unit(benchmark::kMillisecond);

void BM_GMimeParseDecode(benchmark::State& state) {
    Tally tally;
    for (auto _ : state) {
        tally = {};
        GMimeParseCorpus(true, tally);
        benchmark::DoNotOptimize(tally);
    }
    SetCorpusCounters(state, tally.parts, tally.decoded);
}
BENCHMARK(BM_GMimeParseDecode)->Unit(benchmark::kMillisecond);

#endif  // MIME_BENCH_GMIME

void BM_ReaderPage(benchmark::State& state) {
    const BenchFolder folder("mime");
    const fs::path mailbox = folder.path() / "MAIL" / "bob";
    fs::create_directories(mailbox);
    WriteFile(mailbox / "PASSWD.CV", "POP3_access: bobpw\r\n");
    Random random(100);
    std::int64_t mailbox_bytes = 0;
    for (int i = 1; i <= pages::kMessagesPerPage; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X.CNM", i);
        const std::string message = ReaderMessage(random, i);
        mailbox_bytes += static_cast<std::int64_t>(message.size());
        WriteFile(mailbox / name, message);
    }

    testing_support::TestMachine machine;
    text::LogList session{1000};
    corvane::CorvaneContext context{machine.machine(), session};
    corvane::CorvaneSettings settings;
    settings.MailboxRoot = folder.path().string() + "\\MAIL\\";
    settings.PostmasterName = "ADMIN";
    const mail::MailLocale locale = BenchLocale();
    const pages::PageRequest request{context, settings, "admin", false, &locale};

    std::size_t page_bytes = 0;
    for (auto _ : state) {
        http::Params params{"account=bob"};
        const std::string page = pages::BuildReaderPage(request, params).html.str();
        page_bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    if (page_bytes < static_cast<std::size_t>(mailbox_bytes) / 2)
        state.SkipWithError("the page shows too little");
    state.SetBytesProcessed(state.iterations() * mailbox_bytes);
    state.counters["messages"] = pages::kMessagesPerPage;
    state.counters["mailbox_bytes"] = static_cast<double>(mailbox_bytes);
    state.counters["page_bytes"] = static_cast<double>(page_bytes);
}
BENCHMARK(BM_ReaderPage)->Unit(benchmark::kMillisecond);

int WriteCorpus(const fs::path& folder) {
    fs::create_directories(folder);
    const Corpus& corpus = TheCorpus();
    for (const auto& file : corpus.files)
        WriteFile(folder / file.name, file.bytes);
    std::cout << corpus.files.size() << " files, " << corpus.total_bytes << " bytes written to "
              << folder.string() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--write-corpus" || arg == "--corpus") && i + 1 < argc) {
            if (arg == "--write-corpus") return WriteCorpus(argv[i + 1]);
            g_corpus_folder = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
#ifdef MIME_BENCH_GMIME
    g_mime_init();
#endif
    const Corpus& corpus = TheCorpus();
    benchmark::AddCustomContext("corpus", std::to_string(corpus.files.size()) + " files, " +
                                              std::to_string(corpus.total_bytes) + " bytes" +
                                              (g_corpus_folder.empty() ? "" : " from " + g_corpus_folder));
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef MIME_BENCH_GMIME
    g_mime_shutdown();
#endif
    return 0;
}
