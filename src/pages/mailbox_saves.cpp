// The mailbox settings page's saves.
#include "pages/mailbox_saves.h"

#include <algorithm>

#include "corvane/mailbox_settings_files.h"
#include "pages/page_frame.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxDate = 10;

class MailboxFolder {
public:
    MailboxFolder(corvane::CorvaneContext& context, std::string_view folder, Html& page)
        : context_(context), folder_(folder), page_(page) {}

    std::string Path(std::string_view name) const { return folder_ + "\\" + std::string(name); }
    bool Exists(std::string_view name) const { return context_.machine.files.FileExists(Path(name)); }

    // A file in use simply stays.
    void Remove(std::string_view name) const {
        if (Exists(name)) context_.machine.files.RemoveFile(Path(name));
    }

    // False, with a message on the page, when the file cannot be written; it then keeps its old content.
    bool Write(std::string_view name, std::string_view contents) const {
        std::string error;
        if (context_.machine.files.ReplaceFileContents(Path(name), contents, &error)) return true;
        corvane::LogMessage(context_, error, false);
        page_ << UnableToSave("The mailbox files cannot be written.");
        return false;
    }

private:
    corvane::CorvaneContext& context_;
    std::string folder_;
    Html& page_;
};

}  // namespace

void SaveAutoreply(corvane::CorvaneContext& context, const http::Params& params, std::string_view folder,
                   Html& page) {
    const MailboxFolder mailbox(context, folder, page);
    const std::string reply = http::ParamValue(params, "areply");
    if (!http::HasParam(params, "active")) {
        mailbox.Remove("AREPLY.CFG");
        mailbox.Remove("AREPLY.CV");
        mailbox.Remove("AR.TXT");
        if (!mailbox.Write("AREPLY", reply)) return;
    } else {
        const std::string start = text::CutTo(text::TrimView(http::ParamValue(params, "arStart")), kMaxDate);
        if (!corvane::IsValidArDate(start)) {
            page << UnableToSave("Start date incorrect!");
            return;
        }
        const std::string end = text::CutTo(text::TrimView(http::ParamValue(params, "arEnd")), kMaxDate);
        if (!corvane::IsValidArDate(end)) {
            page << UnableToSave("End date incorrect!");
            return;
        }
        if (start.empty() != end.empty()) {
            page << UnableToSave("Both start date and end date must be entered!");
            return;
        }
        if (start > end) {
            page << UnableToSave("The end date was before the start date!");
            return;
        }
        if (!start.empty()) {
            // The text first: the rule never names a text that is not yet in place.
            if (!mailbox.Write("AR.TXT", reply)) return;
            if (!mailbox.Write("AREPLY.CFG", corvane::AutoreplyRuleLine(start, end, reply))) return;
        } else {
            if (!mailbox.Write("AREPLY.CV", reply)) return;
            mailbox.Remove("AREPLY.CFG");
        }
    }
    const std::string exceptions = http::ParamValue(params, "exceptions");
    if (!exceptions.empty() || mailbox.Exists("AREPLY.KFS")) mailbox.Write("AREPLY.KFS", exceptions);
}

void SaveForward(corvane::CorvaneContext& context, const http::Params& params, std::string_view folder,
                 Html& page) {
    const MailboxFolder mailbox(context, folder, page);
    corvane::ForwardSettings forward;
    for (const auto& line : params) {
        const auto split = text::SplitAt(line, '=');
        if (!split.found || split.before != "fwd") continue;
        // An address is one line of the file: a line break sent in a field must not start another.
        std::string address(text::TrimView(split.after));
        std::erase_if(address, [](char c) { return static_cast<unsigned char>(c) < 32; });
        if (!address.empty()) forward.addresses.push_back(std::move(address));
    }
    if (forward.addresses.empty()) {
        mailbox.Remove("FORWARD");
        return;
    }
    forward.delete_after = http::HasParam(params, "deletemsg");
    mailbox.Write("FORWARD", corvane::ForwardFileText(forward));
}

void RemoveImapLock(corvane::CorvaneContext& context, std::string_view folder, Html& page) {
    const std::string lock = std::string(folder) + "\\mailboxp.lck";
    if (!context.machine.files.FileExists(lock)) {
        page << "<P><STRONG>No IMAP lock present.</STRONG>";
    } else if (context.machine.files.RemoveFile(lock)) {
        page << "<P><B>IMAP lock removed.</B>";
    } else {
        page << "<P><STRONG>Error: Lock could not be removed.</STRONG>";
    }
}

}  // namespace pages
