// The mailbox settings page.
#include "pages/mailbox_page.h"

#include <algorithm>
#include <optional>

#include "corvane/mailbox_figures.h"
#include "corvane/mailbox_settings_files.h"
#include "corvane/password_file.h"
#include "corvane/read_file.h"
#include "corvane/user_list.h"
#include "pages/account_forms.h"
#include "pages/audit_record.h"
#include "pages/audit_section.h"
#include "pages/form_dates.h"
#include "pages/mailbox_access.h"
#include "pages/mailbox_links.h"
#include "pages/mailbox_saves.h"
#include "pages/mailbox_size_text.h"
#include "pages/page_frame.h"
#include "pages/save_outcome.h"
#include "pages/second_factor_page.h"
#include "pages/unstorable_text.h"
#include "text/text.h"

namespace pages {
namespace {

// What a save set, for the audit trail: the choices, not the texts.
std::string AutoreplyChange(const http::Params& params) {
    if (!http::HasParam(params, "active")) return "autoreply saved: off";
    const auto date = [&params](std::string_view name) {
        return ShownDate(StoredDate(text::TrimView(http::ParamValue(params, name))).value_or(""));
    };
    const std::string start = date("arStart");
    if (start.empty()) return "autoreply saved: on until cancelled";
    return "autoreply saved: on from " + start + " to " + date("arEnd");
}

std::string ForwardingChange(const http::Params& params) {
    std::string addresses;
    for (const http::Param& param : params) {
        const std::string_view address = text::TrimView(param.value);
        if (param.name != "fwd" || address.empty()) continue;
        addresses += addresses.empty() ? "" : ", ";
        addresses += address;
    }
    if (addresses.empty()) return "forwarding removed";
    return "forwarding saved: " + addresses +
           (http::HasParam(params, "deletemsg") ? " (delete after forwarding)" : "");
}

Html HiddenService(Markup service) {
    Html hidden("<input type=\"hidden\" name=\"service\" value=\"");
    hidden << service << "\">";
    return hidden;
}

// Each service of the page: its title for the owner and for anybody else, and the owner's menu link.
struct ServiceFace {
    std::string_view service;
    std::string_view owner_title;
    std::string_view title_before_name;  // "Autoreply of " alice
    std::string_view menu;
};
constexpr ServiceFace kServiceFaces[] = {
    {"", "Your mailbox", "Mailbox ", "/?action=mailbox"},
    {"autoreply", "Autoreply", "Autoreply of ", "/?action=mailbox&amp;service=autoreply"},
    {"forward", "Forwarding", "Forwarding of ", "/?action=mailbox&amp;service=forward"},
    {"modpasswd", "Password", "Password of ", "/?action=mailbox&amp;service=modpasswd"},
    {"removelock", "IMAP lock", "IMAP lock of ", "/?action=mailbox&amp;service=removelock"},
};

const ServiceFace& FaceOf(const http::Params& params) {
    const std::string service = http::ParamValue(params, "service");
    for (const ServiceFace& face : kServiceFaces) {
        if (face.service == service) return face;
    }
    return kServiceFaces[0];
}

class MailboxPage {
public:
    MailboxPage(const PageRequest& request, const http::Params& params, const MailboxAccess& access,
                const ActOutcome& outcome)
        : request_(request),
          params_(params),
          mailbox_(access.Mailbox),
          folder_(access.Folder),
          outcome_(outcome.save),
          figures_(outcome.mailbox_before) {}

    Html Build();

private:
    std::string File(std::string_view name) const { return folder_ + "\\" + std::string(name); }
    bool Exists(std::string_view name) const { return request_.corvane.machine.files.FileExists(File(name)); }
    std::string Read(std::string_view name) const {
        return corvane::ReadFileToString(request_.corvane.machine.files, File(name));
    }
    bool IsOwner() const { return IsOwnerOf(request_, mailbox_); }
    bool Shows(std::string_view service) const { return http::ParamIs(params_, "service", service); }

    void AutoreplyForm();
    void ForwardingForm();
    void PasswordForm();
    void LockSection();

    // Whether the forms show what the refused save sent instead of what the files hold.
    bool ShowsTyped() const { return outcome_ && outcome_->refused; }
    Html Typed(std::string_view name) const { return TypedText(request_, http::ParamValue(params_, name)); }
    // A date field's value: as the files keep it, or as it was typed, shown as the date field takes it.
    Html DateValue(std::string_view name, std::string_view stored) const;
    // The refusal's red line, beside the field it is about.
    Html ReasonBeside(std::string_view name, std::size_t index = 0) const {
        return outcome_ && outcome_->IsAbout(name, index) ? outcome_->text : Html();
    }

    const PageRequest& request_;
    const http::Params& params_;
    const std::string& mailbox_;
    const std::string& folder_;
    const std::optional<SaveOutcome>& outcome_;  // the save's, when the request saved a form
    // The mailbox's figures as the save found them; none: as they are now.
    const std::optional<corvane::MailboxFigures>& figures_;
    Html html_;
    bool has_form_ = false;
};

Html MailboxPage::Build() {
    const bool password_changed = Shows("modpasswd") && outcome_ && !outcome_->refused;
    const bool typing = Shows("autoreply") || Shows("forward") || (Shows("modpasswd") && !password_changed);
    html_ << PageFrameOpen() << InnerTableOpen();
    if (Html links = MailboxLinks(request_, mailbox_, FaceOf(params_).service); !links.empty())
        html_ << "<TR><td align=\"left\">" << links << "</TD></TR>" << SectionSeparator();
    html_ << SectionBoxOpen("100%");
    const std::string full_name =
        corvane::LookupFullName(request_.corvane.machine.files, request_.settings, mailbox_);
    html_ << "<H2>Mailbox " << mailbox_;
    if (!full_name.empty()) html_ << " (" << full_name << ")";
    html_ << "</H2>";
    // Leaving a form with what was typed and not saved asks first (unsaved.js).
    html_
        << (typing ? Markup("<form method=\"POST\" data-unsaved-warning>") : Markup("<form method=\"POST\">"))
        << "<input type=\"hidden\" name=\"action\" value=\"mailbox\"><input type=\"hidden\" name=\"account\" "
           "value=\""
        << mailbox_ << "\">";
    const corvane::MailboxFigures figures =
        figures_ ? *figures_ : corvane::CountMailboxFiles(request_.corvane.machine.files, folder_ + "\\");
    html_ << "Messages in inbox: " << figures.message_count
          << "<BR>Mailbox size: " << MailboxSizeText(figures.total_bytes);
    // Above the forms: what was done, or a refusal that is about no one field.
    if (outcome_ && outcome_->field.empty()) html_ << outcome_->text;
    html_ << SectionBoxClose(1);

    if (Shows("autoreply")) AutoreplyForm();
    if (Shows("forward")) ForwardingForm();
    // A change stands alone: the password form is shown again only to be filled in anew.
    if (Shows("modpasswd") && !password_changed) PasswordForm();
    if (Shows("removelock")) LockSection();

    html_ << SectionSeparator();
    if (has_form_) {
        html_ << "<TR><td align=\"left\"><input type=\"submit\" name=\"save\" value=\"Save\"> <input "
                 "type=\"reset\" "
                 "value=\"Reset\"></TD></TR>";
    }
    html_ << "</form>\r\n";
    if (Html second_factor = SecondFactorSection(request_, mailbox_, IsOwner()); !second_factor.empty())
        html_ << SectionSeparator() << second_factor;
    // The owner learns of every change and of every read by the administrator.
    if (IsOwner() && request_.audit_trail != nullptr)
        html_ << SectionSeparator() << AuditSection(request_, AuditScope::kOwnMailbox, mailbox_);
    // An owner's own mailbox page is where their pages lead back to, and leads nowhere itself.
    if (!(IsOwner() && !request_.administrator && FaceOf(params_).service.empty()))
        html_ << SectionSeparator() << BackRow(MailboxBackLink(request_, mailbox_));
    html_ << "</TABLE>\r\n" << PageFrameClose();
    return std::move(html_);
}

Html MailboxPage::DateValue(std::string_view name, std::string_view stored) const {
    Html value;
    if (!ShowsTyped()) {
        value << ShownDate(stored);
        return value;
    }
    const std::string typed(text::TrimView(http::ParamValue(params_, name)));
    const auto date = StoredDate(typed);
    if (date) {
        value << ShownDate(*date);
    } else {
        value << TypedText(request_, typed);
    }
    return value;
}

void MailboxPage::AutoreplyForm() {
    has_form_ = true;
    html_ << HiddenService("autoreply") << SectionSeparator() << SectionBoxOpen("100%");
    Html reply;
    bool active = false;
    corvane::AutoreplyDates dates;
    Html exceptions;
    if (ShowsTyped()) {
        reply = Typed("areply");
        active = http::HasParam(params_, "active");
        exceptions = Typed("exceptions");
    } else {
        if (Exists("AREPLY.CFG")) {
            dates = corvane::ReadAutoreplyDates(Read("AREPLY.CFG"));
            if (Exists("AR.TXT")) {
                reply << Read("AR.TXT");
                active = true;
            }
        } else if (Exists("AREPLY.CV")) {
            reply << Read("AREPLY.CV");
            active = true;
        } else if (Exists("AREPLY")) {
            reply << Read("AREPLY");
        }
        exceptions << Read("AREPLY.KFS");
    }
    html_ << "<H2><label for=\"areply\">Reply text</label></H2>" << ReasonBeside("areply")
          << "<textarea rows=\"5\" cols=\"70\" id=\"areply\" name=\"areply\">" << reply << "</textarea><BR>";
    // A date field sends 2027-01-11, which the save stores as Corvane's 20270111.
    html_ << "<div class=\"date-fields\"><span class=\"date-field\">" << ReasonBeside("arStart")
          << "<label for=\"arStart\">Start date</label> <input type=\"date\" id=\"arStart\" name=\"arStart\" "
             "value=\""
          << DateValue("arStart", dates.start) << "\" aria-describedby=\"autoreply-dates\"></span> ";
    html_ << "<span class=\"date-field\">" << ReasonBeside("arEnd")
          << "<label for=\"arEnd\">End date</label> <input type=\"date\" id=\"arEnd\" name=\"arEnd\" value=\""
          << DateValue("arEnd", dates.end) << "\" aria-describedby=\"autoreply-dates\"></span></div>";
    html_
        << "<p class=\"hint\" id=\"autoreply-dates\">Both dates or neither: without dates the reply is sent "
           "until it is switched off.</p>";
    html_ << "<label class=\"choice\"><input type=\"checkbox\" name=\"active\""
          << (active ? Markup(" checked") : Markup(""))
          << ">Send this reply to every message that arrives</label>";
    html_ << SectionBoxClose(1);

    html_ << SectionSeparator() << SectionBoxOpen("100%");
    html_
        << "<label for=\"exceptions\"><STRONG>Addresses never to send autoreply to</STRONG> (one address per "
           "line)</label><BR>"
        << ReasonBeside("exceptions")
        << "<textarea rows=\"3\" cols=\"40\" id=\"exceptions\" name=\"exceptions\">" << exceptions
        << "</textarea><BR>";
    html_ << SectionBoxClose(1);
}

void MailboxPage::ForwardingForm() {
    has_form_ = true;
    html_ << HiddenService("forward") << SectionSeparator() << SectionBoxOpen("100%");
    // Each field is told apart by its number, for those who hear the labels.
    int fields = 0;
    const auto field = [this, &fields](const Html& address) {
        html_ << ReasonBeside("fwd", static_cast<std::size_t>(fields));
        html_ << "<label>Forward to: <input type=\"text\" size=\"40\" name=\"fwd\" value=\"" << address
              << "\"><span class=\"sr-only\"> (address " << ++fields << ")</span></label><BR>";
    };
    bool delete_after = false;
    html_ << "<H2>Message forwarding</H2>";
    if (ShowsTyped()) {
        // Every field as it was sent, the empty ones too, so each stands where it was typed.
        for (const http::Param& param : params_) {
            if (param.name == "fwd") field(TypedText(request_, param.value));
        }
        if (fields == 0) field(Html());
        delete_after = http::HasParam(params_, "deletemsg");
    } else {
        corvane::ForwardSettings forward;
        if (Exists("FORWARD")) forward = corvane::ReadForwardFile(Read("FORWARD"));
        if (forward.addresses.empty()) html_ << "<p>Forwarding is off: no address is given.</p>";
        for (const auto& address : forward.addresses) {
            Html shown;
            shown << address;
            field(shown);
        }
        field(Html());
        delete_after = forward.delete_after;
    }
    html_ << "<label class=\"choice\"><input type=\"checkbox\" name=\"deletemsg\""
          << (delete_after ? Markup(" checked") : Markup(""))
          << ">Delete the message after forwarding (keep no copy here)</label><BR>";
    html_ << SectionBoxClose(1);
}

void MailboxPage::PasswordForm() {
    html_ << HiddenService("modpasswd") << SectionSeparator() << SectionBoxOpen("100%");
    if (IsPostmasterMailbox(request_, mailbox_)) {
        // Saving would be refused, so there is nothing to save.
        html_ << "<H2>Password</H2><P>The postmaster's password is not changed here.</P>"
              << SectionBoxClose(1);
        return;
    }
    has_form_ = true;
    // The current password never goes to the browser, nor does a refused one: the owner types the new one.
    html_ << "<H2>Password</H2><div class=\"password-field\">" << ReasonBeside("accountpasswd")
          << "<label for=\"accountpasswd\">New password</label> <input "
             "type=\"password\" id=\"accountpasswd\" size=\"48\" maxlength=\"48\" name=\"accountpasswd\" "
             "value=\"\" autocomplete=\"new-password\" aria-describedby=\"password-rules\"> <span "
             "class=\"hint\" id=\"password-rules\">"
          << kPasswordRules << "</span></div><div class=\"password-field\">"
          << ReasonBeside(kPasswordAgainField)
          << "<label for=\"accountpasswd2\">New password again</label> <input "
             "type=\"password\" id=\"accountpasswd2\" size=\"48\" maxlength=\"48\" name=\"accountpasswd2\" "
             "value=\"\" autocomplete=\"new-password\"></div>";
    if (IsOwner() && request_.signed_in.by == http::SignedIn::By::kSession) {
        html_ << "<p class=\"hint\">You stay signed in here; your other sessions end.</p>";
    } else if (IsOwner()) {
        html_ << "<p class=\"hint\">Once it is saved, your browser asks you to log in with it.</p>";
    }
    html_ << SectionBoxClose(1);
}

void MailboxPage::LockSection() {
    html_ << HiddenService("removelock") << SectionSeparator() << SectionBoxOpen("100%");
    html_ << "<H2>IMAP lock</H2><p>While a mail program reads this mailbox over IMAP, Corvane's IMAP4 server "
             "locks it, so that no other program changes it at the same time. A program that ended without "
             "logging out can leave the lock behind, and then no mail program can open the mailbox.</p>";
    if (!Exists("mailboxp.lck")) {
        // After a removal its own result says what happened.
        if (!outcome_) html_ << "<P><STRONG>No IMAP lock present.</STRONG></P>";
    } else {
        html_
            << "<p><strong>This mailbox is locked.</strong> Remove the lock only when no mail program has it "
               "open.</p><button type=\"submit\" name=\"remove\" value=\"lock\" data-confirm=\"Remove the "
               "IMAP "
               "lock of "
            << mailbox_
            << "? Do so only when no mail program has the mailbox open.\">Remove the IMAP lock</button>";
    }
    html_ << SectionBoxClose(1);
}

// The page's title: the owner's own words for their pages, the mailbox's name for anybody else.
Html TitleOf(const PageRequest& request, const http::Params& params, std::string_view mailbox) {
    const ServiceFace& face = FaceOf(params);
    Html title;
    if (IsOwnerOf(request, mailbox) && !request.administrator) {
        title << face.owner_title;
    } else {
        title << face.title_before_name << mailbox;
    }
    return title;
}

}  // namespace

// The mailbox the page is about, with the access rule applied, told in the session list.
MailboxAccess SettingsMailbox(const PageRequest& request, const http::Params& params) {
    return CheckMailboxAccess(
        request, params, {.after_owner_test = [&](std::string_view mailbox) {
            corvane::LogMessage(request.corvane, "Getting mailbox info for " + std::string(mailbox), false);
        }});
}

namespace {

// A change of the mailbox's files: the page shows the mailbox's figures as the change found them,
// and what it did beside them.
ActOutcome MailboxChange(SaveOutcome saved, corvane::MailboxFigures before) {
    ActOutcome outcome;
    outcome.mailbox_before = before;
    if (saved.audit) outcome.audit.push_back(*saved.audit);
    outcome.save = std::move(saved);
    return outcome;
}

corvane::MailboxFigures FiguresOf(const RouteCall& call) {
    return corvane::CountMailboxFiles(call.request.corvane.machine.files, call.mailbox->Folder + "\\");
}

}  // namespace

ActOutcome SaveAutoreplyAct(const RouteCall& call) {
    const auto before = FiguresOf(call);
    const MailboxAccess& mailbox = *call.mailbox;
    using Controls = StoredField::Controls;
    SaveOutcome saved =
        UnstorableTextRefusal(call.request, call.params,
                              {{.name = "areply", .label = "The autoreply text", .controls = Controls::kAll},
                               {.name = "arStart", .label = "The start date"},
                               {.name = "arEnd", .label = "The end date"},
                               {.name = "exceptions",
                                .label = "The addresses never to send autoreply to",
                                .controls = Controls::kLineBreaks}});
    if (!saved.refused) saved = SaveAutoreply(call.request.corvane, call.params, mailbox.Folder);
    if (!saved.refused) saved.audit = AuditNote{mailbox.Mailbox, AutoreplyChange(call.params)};
    return MailboxChange(std::move(saved), before);
}

ActOutcome SaveForwardAct(const RouteCall& call) {
    const auto before = FiguresOf(call);
    const MailboxAccess& mailbox = *call.mailbox;
    SaveOutcome saved = UnstorableTextRefusal(call.request, call.params, {{"fwd", "A forwarding address"}});
    if (!saved.refused) saved = SaveForward(call.request.corvane, call.params, mailbox.Folder);
    if (!saved.refused) saved.audit = AuditNote{mailbox.Mailbox, ForwardingChange(call.params)};
    return MailboxChange(std::move(saved), before);
}

namespace {

ActOutcome ChangePasswordAct(const RouteCall& call) {
    const auto before = FiguresOf(call);
    SaveOutcome saved = SavePasswordForm(call.request, call.params, call.mailbox->Mailbox);
    // Whoever knew the old password is signed out everywhere; the session that changed it stays.
    if (!saved.refused && call.request.sessions != nullptr)
        call.request.sessions->EndOthers(call.mailbox->Mailbox, call.request.signed_in.session_key);
    return MailboxChange(std::move(saved), before);
}

ActOutcome TurnOffSecondFactorAct(const RouteCall& call) {
    const auto before = FiguresOf(call);
    return MailboxChange(TurnOffSecondFactor(call.request, call.mailbox->Mailbox), before);
}

ActOutcome RemoveLockAct(const RouteCall& call) {
    // Only the button removes it; the page that explains the lock changes nothing.
    const auto before = FiguresOf(call);
    Html text;
    const bool removed = RemoveImapLock(call.request.corvane, call.mailbox->Folder, text);
    std::optional<AuditNote> audit;
    if (removed) audit = AuditNote{call.mailbox->Mailbox, "IMAP lock removed"};
    return MailboxChange(SaveOutcome::Done(std::move(text), std::move(audit)), before);
}

RouteView MailboxPageView(const RouteCall& call, const ActOutcome& outcome) {
    const MailboxAccess& access = *call.mailbox;
    RouteView view;
    view.menu = FaceOf(call.params).menu;
    if (!access.Granted()) {
        // The refusal still ends with the way back and the frame's closing pieces.
        view.html = access.RefusalText();
        view.html << SectionSeparator() << BackRow(BackToStatusPage()) << "</TABLE>\r\n" << PageFrameClose();
        view.title << access.RefusalTitle();
        return view;
    }
    view.html = MailboxPage(call.request, call.params, access, outcome).Build();
    view.title = TitleOf(call.request, call.params, access.Mailbox);
    return view;
}

// Every row is the mailbox page; the saves and the lock removal change the mailbox's files first.
constexpr Route kRoutes[] = {
    {.name = "autoreply save",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "autoreply",
     .with = "save",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = SaveAutoreplyAct,
     .view = MailboxPageView},
    {.name = "forwarding save",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "forward",
     .with = "save",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = SaveForwardAct,
     .view = MailboxPageView},
    {.name = "password change",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "modpasswd",
     .with = "save",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = ChangePasswordAct,
     .view = MailboxPageView},
    // A save of no form the page knows saves nothing, but is taken for a change all the same:
    // refusing too much from another site costs nothing.
    {.name = "other save",
     .who = Who::kAnybody,
     .action = "mailbox",
     .with = "save",
     .changes = Changes::kState,
     .mailbox = SettingsMailbox,
     .view = MailboxPageView},
    {.name = "lock removal",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "removelock",
     .with = "remove",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = RemoveLockAct,
     .view = MailboxPageView},
    {.name = "second factor turn-off",
     .who = Who::kAdministrator,
     .action = "mailbox",
     .service = "secondfactoroff",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = TurnOffSecondFactorAct,
     .view = MailboxPageView},
    {.name = "mailbox page",
     .who = Who::kAnybody,
     .action = "mailbox",
     .changes = Changes::kNothing,
     .mailbox = SettingsMailbox,
     .view = MailboxPageView},
};

}  // namespace

Html BuildMailboxPage(const PageRequest& request, const http::Params& params) {
    const Route& page = kRoutes[std::size(kRoutes) - 1];
    RouteCall call{request, params, page};
    call.mailbox = SettingsMailbox(request, params);
    return MailboxPageView(call, {}).html;
}

std::span<const Route> MailboxPageRoutes() {
    return kRoutes;
}

}  // namespace pages
