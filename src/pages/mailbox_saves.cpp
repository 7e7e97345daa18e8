// The mailbox settings page's saves.
#include "pages/mailbox_saves.h"

#include "corvane/mailbox_settings_files.h"
#include "pages/form_dates.h"
#include "pages/page_frame.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxDate = 10;

class MailboxFolder {
public:
    MailboxFolder(corvane::CorvaneContext& context, std::string_view folder)
        : context_(context), folder_(folder) {}

    std::string Path(std::string_view name) const { return folder_ + "\\" + std::string(name); }
    bool Exists(std::string_view name) const { return context_.machine.files.FileExists(Path(name)); }

    // A file in use simply stays.
    void Remove(std::string_view name) const {
        if (Exists(name)) platform::IgnoreFailure(context_.machine.files.RemoveFile(Path(name)));
    }

    // False, with the log told, when the file cannot be written; it then keeps its old content.
    bool Write(std::string_view name, std::string_view contents) const {
        const platform::Result<void> written =
            context_.machine.files.ReplaceFileContents(Path(name), contents);
        if (written.ok()) return true;
        corvane::LogMessage(context_, platform::Describe(written.Error()), false);
        return false;
    }

private:
    corvane::CorvaneContext& context_;
    std::string folder_;
};

SaveOutcome Unwritable() {
    return SaveOutcome::Refused(UnableToSave("The mailbox files cannot be written."));
}

SaveOutcome Saved() {
    return SaveOutcome::Done(Html("<P><STRONG>Saved.</STRONG></P>"));
}

}  // namespace

SaveOutcome SaveAutoreply(corvane::CorvaneContext& context, const http::Params& params,
                          std::string_view folder) {
    const MailboxFolder mailbox(context, folder);
    const std::string reply = http::ParamValue(params, "areply");
    if (!http::HasParam(params, "active")) {
        mailbox.Remove("AREPLY.CFG");
        mailbox.Remove("AREPLY.CV");
        mailbox.Remove("AR.TXT");
        if (!mailbox.Write("AREPLY", reply)) return Unwritable();
    } else {
        // A date field sends 2027-01-11; Corvane's files hold 20270111, which is taken as well.
        const std::string typed_start(text::TrimView(http::ParamValue(params, "arStart")));
        const auto start_date = StoredDate(text::CutTo(typed_start, kMaxDate));
        if (!start_date)
            return SaveOutcome::Refused(
                UnableToSave("The start date is not a date of the calendar (write it as 2027-01-11)."),
                "arStart");
        const std::string typed_end(text::TrimView(http::ParamValue(params, "arEnd")));
        const auto end_date = StoredDate(text::CutTo(typed_end, kMaxDate));
        if (!end_date)
            return SaveOutcome::Refused(
                UnableToSave("The end date is not a date of the calendar (write it as 2027-01-11)."),
                "arEnd");
        const std::string& start = *start_date;
        const std::string& end = *end_date;
        if (start.empty() != end.empty()) {
            return SaveOutcome::Refused(UnableToSave("Enter both a start date and an end date, or neither."),
                                        start.empty() ? "arStart" : "arEnd");
        }
        if (start > end)
            return SaveOutcome::Refused(UnableToSave("The end date is before the start date."), "arEnd");
        if (!start.empty()) {
            // The text first: the rule never names a text that is not yet in place.
            if (!mailbox.Write("AR.TXT", reply)) return Unwritable();
            if (!mailbox.Write("AREPLY.CFG", corvane::AutoreplyRuleLine(start, end, reply)))
                return Unwritable();
        } else {
            if (!mailbox.Write("AREPLY.CV", reply)) return Unwritable();
            mailbox.Remove("AREPLY.CFG");
        }
    }
    const std::string exceptions = http::ParamValue(params, "exceptions");
    if ((!exceptions.empty() || mailbox.Exists("AREPLY.KFS")) && !mailbox.Write("AREPLY.KFS", exceptions))
        return Unwritable();
    return Saved();
}

SaveOutcome SaveForward(corvane::CorvaneContext& context, const http::Params& params,
                        std::string_view folder) {
    const MailboxFolder mailbox(context, folder);
    corvane::ForwardSettings forward;
    std::size_t field = 0;
    for (const http::Param& param : params) {
        if (param.name != "fwd") continue;
        const std::string address(text::TrimView(param.value));
        if (!address.empty() && !corvane::IsForwardingAddress(address)) {
            Html reason;
            reason << address << Markup(" is not an e-mail address (name@domain).");
            return SaveOutcome::Refused(UnableToSave(reason), "fwd", field);
        }
        if (!address.empty()) forward.addresses.push_back(address);
        ++field;
    }
    if (forward.addresses.empty()) {
        mailbox.Remove("FORWARD");
        return Saved();
    }
    forward.delete_after = http::HasParam(params, "deletemsg");
    if (!mailbox.Write("FORWARD", corvane::ForwardFileText(forward))) return Unwritable();
    return Saved();
}

bool RemoveImapLock(corvane::CorvaneContext& context, std::string_view folder, Html& page) {
    const std::string lock = std::string(folder) + "\\mailboxp.lck";
    if (!context.machine.files.FileExists(lock)) {
        page << "<P><STRONG>No IMAP lock present.</STRONG>";
    } else if (context.machine.files.RemoveFile(lock).ok()) {
        page << "<P><B>IMAP lock removed.</B>";
        return true;
    } else {
        page << "<P><STRONG>Error: Lock could not be removed.</STRONG>";
    }
    return false;
}

}  // namespace pages
