// The mailbox settings page.
#include "pages/mailbox_page.h"

#include <algorithm>

#include "corvane/mailbox_figures.h"
#include "corvane/mailbox_settings_files.h"
#include "corvane/password_file.h"
#include "corvane/read_file.h"
#include "corvane/user_list.h"
#include "pages/account_forms.h"
#include "pages/mailbox_access.h"
#include "pages/mailbox_links.h"
#include "pages/mailbox_saves.h"
#include "pages/mailbox_size_text.h"
#include "pages/page_frame.h"
#include "pages/unstorable_text.h"
#include "text/text.h"

namespace pages {
namespace {

Html HiddenService(Markup service) {
    Html hidden("<input type=\"hidden\" name=\"service\" value=\"");
    hidden << service << "\">";
    return hidden;
}

class MailboxPage {
public:
    MailboxPage(const PageRequest& request, http::Params& params, const MailboxAccess& access)
        : request_(request), params_(params), mailbox_(access.Mailbox), folder_(access.Folder) {}

    Html Build();

private:
    std::string File(std::string_view name) const { return folder_ + "\\" + std::string(name); }
    bool Exists(std::string_view name) const { return request_.corvane.machine.files.FileExists(File(name)); }
    std::string Read(std::string_view name) const {
        return corvane::ReadFileToString(request_.corvane.machine.files, File(name));
    }
    bool IsOwner() const {
        return !request_.current_user.empty() &&
               text::ToUpper(mailbox_) == text::ToUpper(request_.current_user);
    }

    void Save();
    void AutoreplyForm();
    void ForwardingForm();
    void PasswordForm();

    const PageRequest& request_;
    http::Params& params_;
    const std::string& mailbox_;
    const std::string& folder_;
    Html html_;
    bool has_form_ = false;
};

Html MailboxPage::Build() {
    html_ << PageFrameOpen() << InnerTableOpen();
    if (Html links = MailboxLinks(request_, mailbox_); !links.empty())
        html_ << "<TR><td align=\"left\">" << links << "</TD></TR>" << SectionSeparator();
    html_ << SectionBoxOpen("100%");
    html_ << "<H2>Mailbox: " << mailbox_ << " ("
          << corvane::LookupFullName(request_.corvane.machine.files, request_.settings, mailbox_) << ")</H2>";
    html_ << "<form method=\"POST\"><input type=\"hidden\" name=\"action\" value=\"mailbox\"><input "
             "type=\"hidden\" name=\"account\" value=\""
          << mailbox_ << "\">";
    const corvane::MailboxFigures figures =
        corvane::CountMailboxFiles(request_.corvane.machine.files, folder_ + "\\");
    html_ << "Messages in inbox: " << figures.message_count
          << "<BR>Mailbox size: " << MailboxSizeText(figures.total_bytes);
    Save();
    html_ << SectionBoxClose(1);

    if (http::ParamIs(params_, "service", "autoreply")) AutoreplyForm();
    if (http::ParamIs(params_, "service", "forward")) ForwardingForm();
    if (http::ParamIs(params_, "service", "modpasswd")) PasswordForm();

    html_ << SectionSeparator();
    if (has_form_) {
        html_ << "<TR><td align=\"left\"><input type=\"submit\" name=\"save\" value=\"Save\"> <input "
                 "type=\"reset\" "
                 "value=\"Reset\"></TD></TR>";
    }
    html_ << "</form>\r\n";
    html_ << SectionSeparator() << BackRow(BackRowForm::kMailboxPage) << "</TABLE>\r\n" << PageFrameClose();
    return std::move(html_);
}

void MailboxPage::Save() {
    corvane::CorvaneContext& context = request_.corvane;
    if (!http::HasParam(params_, "save")) {
        if (http::ParamIs(params_, "service", "removelock")) RemoveImapLock(context, folder_, html_);
        return;
    }
    if (http::ParamIs(params_, "service", "autoreply")) {
        Html refusal = UnstorableTextRefusal(
            request_, params_,
            {{"areply", "The autoreply text"}, {"exceptions", "The addresses never to send autoreply to"}});
        if (refusal.empty()) {
            SaveAutoreply(context, params_, folder_, html_);
        } else {
            html_ << refusal;
        }
    }
    if (http::ParamIs(params_, "service", "forward")) {
        Html refusal = UnstorableTextRefusal(request_, params_, {{"fwd", "A forwarding address"}});
        if (refusal.empty()) {
            SaveForward(context, params_, folder_, html_);
        } else {
            html_ << refusal;
        }
    }
    if (http::ParamIs(params_, "service", "modpasswd")) {
        html_ << HandlePasswordForm(request_, params_, mailbox_);
        // The result stands alone: the password form is not shown again.
        std::erase_if(params_, [](const std::string& line) {
            return text::EqualsIgnoreCase(text::SplitAt(line, '=').before, "service");
        });
    }
}

void MailboxPage::AutoreplyForm() {
    has_form_ = true;
    html_ << HiddenService("autoreply") << SectionSeparator() << SectionBoxOpen("100%");
    std::string reply;
    bool active = false;
    corvane::AutoreplyDates dates;
    if (Exists("AREPLY.CFG")) {
        dates = corvane::ReadAutoreplyDates(Read("AREPLY.CFG"));
        if (Exists("AR.TXT")) {
            reply = Read("AR.TXT");
            active = true;
        }
    } else if (Exists("AREPLY.CV")) {
        reply = Read("AREPLY.CV");
        active = true;
    } else if (Exists("AREPLY")) {
        reply = Read("AREPLY");
    }
    html_
        << "<H2><label for=\"areply\">Autoreply:</label></H2><textarea rows=\"5\" cols=\"70\" id=\"areply\" "
           "name=\"areply\">"
        << reply << "</textarea><BR>";
    html_ << "<label>Start date (YYYYMMDD): <input type=\"text\" size=\"8\" name=\"arStart\" value=\""
          << dates.start << "\"></label>&nbsp;&nbsp;&nbsp;";
    html_ << "<label>End date (YYYYMMDD): <input type=\"text\" size=\"8\" name=\"arEnd\" value=\""
          << dates.end << "\"></label>&nbsp;&nbsp;&nbsp;";
    html_ << "(optional; no dates = until cancelled)<BR>";
    html_ << "<label>Active: <input type=\"checkbox\" name=\"active\""
          << (active ? Markup(" checked") : Markup(""))
          << "></label>&nbsp;&nbsp;&nbsp;(check to activate the service)";
    html_ << SectionBoxClose(1);

    html_ << SectionSeparator() << SectionBoxOpen("100%");
    html_
        << "<label for=\"exceptions\"><STRONG>Addresses never to send autoreply to</STRONG> (one address per "
           "line):</label><BR><textarea rows=\"3\" cols=\"40\" id=\"exceptions\" name=\"exceptions\">"
        << Read("AREPLY.KFS") << "</textarea><BR>";
    html_ << SectionBoxClose(1);
}

void MailboxPage::ForwardingForm() {
    has_form_ = true;
    html_ << HiddenService("forward") << SectionSeparator() << SectionBoxOpen("100%");
    // Each field is told apart by its number, for those who hear the labels.
    int fields = 0;
    const auto field = [this, &fields](std::string_view address) {
        html_ << "<label>Forward to: <input type=\"text\" size=\"40\" name=\"fwd\" value=\"" << address
              << "\"><span class=\"sr-only\"> (address " << ++fields << ")</span></label><BR>";
    };
    corvane::ForwardSettings forward;
    if (Exists("FORWARD")) {
        forward = corvane::ReadForwardFile(Read("FORWARD"));
        html_ << "<H2>Message forwarding:</H2>";
        for (const auto& address : forward.addresses)
            field(address);
    }
    field("");
    html_ << "<label>Delete message after forwarding: <input type=\"checkbox\" name=\"deletemsg\""
          << (forward.delete_after ? Markup(" checked") : Markup("")) << "></label><BR>";
    html_ << SectionBoxClose(1);
}

void MailboxPage::PasswordForm() {
    html_ << HiddenService("modpasswd") << SectionSeparator() << SectionBoxOpen("100%");
    if (IsPostmasterMailbox(request_, mailbox_)) {
        // Saving would be refused, so there is nothing to save.
        html_ << "<H2>Password:</H2><P>The postmaster's password is not changed here.</P>"
              << SectionBoxClose(1);
        return;
    }
    has_form_ = true;
    // The current password never goes to the browser: the owner types the new one.
    html_ << "<H2>Password:</H2><label>Account password: <input type=\"password\" size=\"48\" "
             "name=\"accountpasswd\" value=\"\" autocomplete=\"new-password\"></label><BR>";
    if (IsOwner()) html_ << "<I>(You will be prompted again for the new password after clicking Save.)</I>";
    html_ << SectionBoxClose(1);
}

}  // namespace

bool MailboxPageChangesSomething(const http::Params& params) {
    for (const auto& line : params) {
        const auto split = text::SplitAt(line, '=');
        if (text::EqualsIgnoreCase(split.before, "save")) return true;
        if (text::EqualsIgnoreCase(split.before, "service") &&
            text::EqualsIgnoreCase(split.after, "removelock"))
            return true;
    }
    return false;
}

Html BuildMailboxPage(const PageRequest& request, http::Params& params) {
    const MailboxAccess access = CheckMailboxAccess(
        request, params, {.after_owner_test = [&](std::string_view mailbox) {
            corvane::LogMessage(request.corvane, "Getting mailbox info for " + std::string(mailbox), false);
        }});
    if (!access.Granted()) {
        // The refusal still ends with the back link and the frame's closing pieces.
        Html refusal = access.RefusalText();
        refusal << SectionSeparator() << BackRow(BackRowForm::kMailboxPage) << "</TABLE>\r\n"
                << PageFrameClose();
        return refusal;
    }
    return MailboxPage(request, params, access).Build();
}

}  // namespace pages
