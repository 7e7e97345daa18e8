// Corvane's log and queue files, whose lines carry what SMTP clients sent: the input as a log
// whose tail is shown and whose Holdgate summary is built, and as a queue control file. The
// summary holds no markup of the log's own, a shorter tail is the start of a longer one, and a
// queue line is one line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "corvane/log_files.h"
#include "corvane/queue_report.h"
#include "pages/log_summary_section.h"
#include "support/temp_dir.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "logs_fuzzer: %s\n", what);
    abort();
}

// The summary's own tags; any other "<" came from the log.
void ExpectOwnMarkupOnly(std::string_view html) {
    constexpr std::string_view kTags[] = {"<H2>",  "</H2>",      "<H4>",   "</H4>",        "<h3>",
                                          "</H3>", "<DIV id=\"", "</DIV>", "<a href=\"#",  "</a>",
                                          "<ul>",  "</ul>",      "<li>",   "<li title=\"", "</li>"};
    for (auto at = html.find('<'); at != std::string_view::npos; at = html.find('<')) {
        html.remove_prefix(at);
        const auto tag = std::find_if(std::begin(kTags), std::end(kTags),
                                      [&](std::string_view t) { return html.starts_with(t); });
        if (tag == std::end(kTags)) Fail("markup of the log's own in its summary");
        html.remove_prefix(tag->size());
    }
}

struct Folder {
    testing_support::TempDir folder;
    std::string log = (folder.path() / "hg2651.LOG").string();
    std::string control_file = (folder.path() / "D0000101.QCF").string();
    platform::Files files;
    std::shared_ptr<platform::Registry> registry = platform::MakeSystemRegistry();
    platform::SystemClock clock;
    text::LogList session_list;
    corvane::SystemMachine machine{files, *registry, clock};
    corvane::CorvaneContext context{machine.machine(), session_list};
};

void Write(const std::string& path, std::string_view contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) Fail("cannot write the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder here;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Write(here.log, input);
    Write(here.control_file, input);

    ExpectOwnMarkupOnly(pages::RenderLogSummary(corvane::LogSummary(here.files, here.log)).str());

    const corvane::LogTail shorter = corvane::ReadLogTail(here.context, here.log, static_cast<int>(size / 3));
    const corvane::LogTail whole = corvane::ReadLogTail(here.context, here.log, static_cast<int>(size + 1));
    // A zero byte ends what is shown of a tail, wherever the tail starts.
    if (input.find('\0') == std::string_view::npos && !whole.text.starts_with(shorter.text))
        Fail("a shorter tail is not the start of a longer one");

    const corvane::QueueMessage message =
        corvane::DescribeQueueMessage(here.files, here.folder.path().string(), "D0000101.QDF", size, {});
    if (!message.line.ends_with("\r\n") || message.line.find_first_of("\r\n") != message.line.size() - 2)
        Fail("a queue line that is not one line");
    return 0;
}
