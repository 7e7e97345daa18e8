// The status and tools page.
#include "pages/status_page.h"

#include <optional>
#include <string_view>

#include "corvane/command_pipe.h"
#include "corvane/log_files.h"
#include "corvane/process_control.h"
#include "corvane/queue_report.h"
#include "corvane/settings_reader.h"
#include "corvane/window_inspection.h"
#include "pages/account_forms.h"
#include "pages/audit_record.h"
#include "pages/audit_section.h"
#include "pages/command_words.h"
#include "pages/control_fragment.h"
#include "pages/disk_space_text.h"
#include "pages/log_links.h"
#include "pages/log_search_page.h"
#include "pages/log_stamps.h"
#include "pages/log_summary_section.h"
#include "pages/module_section.h"
#include "pages/module_status.h"
#include "pages/page_frame.h"
#include "pages/queue_section.h"
#include "platform/services.h"
#include "text/text.h"

namespace pages {
namespace {

using corvane::ModuleState;
using corvane::WindowModule;

// The server state a command leads to, for the commands that change it.
std::optional<std::string_view> StateAfter(std::string_view command) {
    if (command == "exit") return "down";
    if (command == "offline") return "offline";
    if (command == "online" || command == "start" || command == "restart") return "up";
    return std::nullopt;
}

// Corvane carries a command out after it was sent: the status shown after one is looked at again
// until the command took effect, but no longer than a status request waits for its reply.
constexpr int kOutcomeLooks = 10;
constexpr int kOutcomeLookMs = 250;

// What the page computes once before its sections.
struct PageState {
    bool as_service = false;
    bool command_interface = false;
    corvane::CorvaneWindows windows;     // what this page's inspection found
    std::uint16_t loaded_protocols = 0;  // read by the status section
};

// A command sent by this page whose outcome the status shown after it waits for.
struct SentCommand {
    std::string_view state_after;
    bool pipe_was_up = false;  // a restart is done when Corvane's command interface is back
};

// What a section's act did, for its view.
struct SectionOutcome {
    bool acted = false;  // the change was made, or sent to Corvane
    bool confirmed = true;
    std::optional<std::string> reply = std::nullopt;  // Corvane's, to a pause or unpause
    Html result = {};                                 // a form handler's result text
    std::vector<AuditNote> audit = {};
};

class StatusPage;

// One section of the page, chosen by a parameter: its name exactly, and for "service" its value
// (cut to 20 characters) exactly; a section without a value takes any.
struct Section {
    std::string_view name;
    std::string_view value;
    Changes changes;
    bool audits = false;  // what its act changed goes to the audit trail
    SectionOutcome (StatusPage::*act)(std::string_view value) = nullptr;
    void (StatusPage::*view)(std::string_view value, const SectionOutcome& outcome) = nullptr;
};

class StatusPage {
public:
    StatusPage(const PageRequest& request, const http::Params& params) : request_(request), params_(params) {}

    // The sections of the request's parameters, then those of the added ones, in their order.
    Html Build(std::span<const RouteParam> added);

    // The act of one changing section alone, as the API asks for it.
    SectionOutcome ActAlone(std::string_view name, std::string_view value);

    // The sections' acts and views.
    SectionOutcome NewUserAct(std::string_view);
    SectionOutcome NewAliasAct(std::string_view);
    void FormResultView(std::string_view, const SectionOutcome& outcome) { html_ << outcome.result; }
    void StatusView(std::string_view, const SectionOutcome&);
    void QueueView(std::string_view, const SectionOutcome&);
    void DiskView(std::string_view, const SectionOutcome&);
    void AuditView(std::string_view, const SectionOutcome&);
    SectionOutcome CommandAct(std::string_view command);
    void CommandView(std::string_view command, const SectionOutcome& outcome);
    void StatusIconView(std::string_view, const SectionOutcome&);
    SectionOutcome PollAct(std::string_view key);
    void PollView(std::string_view key, const SectionOutcome& outcome);
    SectionOutcome PauseAct(std::string_view key) { return PauseOrUnpause(key, true); }
    SectionOutcome UnpauseAct(std::string_view key) { return PauseOrUnpause(key, false); }
    void PauseView(std::string_view key, const SectionOutcome& outcome) { PausingView(key, outcome, true); }
    void UnpauseView(std::string_view key, const SectionOutcome& outcome) {
        PausingView(key, outcome, false);
    }
    void LogView(std::string_view key, const SectionOutcome&);

private:
    corvane::CorvaneContext& Corvane() const { return request_.corvane; }
    const corvane::CorvaneSettings& Settings() const { return request_.settings; }
    void Log(std::string_view text) const { corvane::LogMessage(Corvane(), text, false); }

    void RunSection(std::string_view name, std::string_view value);
    void ReadCorvaneState();
    bool Reached(const SentCommand& sent);
    void AwaitCommandOutcome();
    std::string_view ServerState();
    Html StatusIcon();
    SectionOutcome PauseOrUnpause(std::string_view key, bool pause);
    void PausingView(std::string_view key, const SectionOutcome& outcome, bool pause);
    // Corvane's reply; nothing when it did not answer within the wait.
    std::optional<std::string> PipeRequest(int command, std::optional<std::string_view> parameter = {});
    // A request of this page went unanswered while the command interface is still connected:
    // Corvane's process is there but stalled.
    bool NotAnswering() const { return unanswered_ && state_.command_interface; }

    const PageRequest& request_;
    const http::Params& params_;
    PageState state_;
    bool unanswered_ = false;
    std::optional<SentCommand> sent_;
    Html html_;
};

// The sections by their parameters; a change's act comes before its view, at the section's place,
// so that the sections after it show what it did.
constexpr Section kSections[] = {
    {"service", "status", Changes::kNothing, false, nullptr, &StatusPage::StatusView},
    {"service", "queue", Changes::kNothing, false, nullptr, &StatusPage::QueueView},
    {"service", "disk", Changes::kNothing, false, nullptr, &StatusPage::DiskView},
    {"service", "audit", Changes::kNothing, false, nullptr, &StatusPage::AuditView},
    {"service", "newuser", Changes::kState, true, &StatusPage::NewUserAct, &StatusPage::FormResultView},
    {"service", "alias", Changes::kState, true, &StatusPage::NewAliasAct, &StatusPage::FormResultView},
    {"control", "", Changes::kState, true, &StatusPage::CommandAct, &StatusPage::CommandView},
    {"statusicon", "", Changes::kNothing, false, nullptr, &StatusPage::StatusIconView},
    {"poll", "", Changes::kState, true, &StatusPage::PollAct, &StatusPage::PollView},
    {"pause", "", Changes::kState, true, &StatusPage::PauseAct, &StatusPage::PauseView},
    {"unpause", "", Changes::kState, true, &StatusPage::UnpauseAct, &StatusPage::UnpauseView},
    {"log", "", Changes::kNothing, false, nullptr, &StatusPage::LogView},
};

constexpr std::size_t kMaxService = 20;

// The section a parameter chooses; with loose, names and values in any letter case.
const Section* SectionOf(std::string_view name, std::string_view value, bool loose) {
    const auto same = [loose](std::string_view a, std::string_view b) {
        return loose ? text::EqualsIgnoreCase(a, b) : a == b;
    };
    for (const Section& section : kSections) {
        if (!same(section.name, name)) continue;
        if (section.value.empty() || same(section.value, value.substr(0, kMaxService))) return &section;
    }
    return nullptr;
}

Html StatusPage::Build(std::span<const RouteParam> added) {
    if (!request_.administrator) return AccessDeniedText(AccessDeniedForm::kWithBackLink);
    ReadCorvaneState();

    html_ << PageFrameOpen() << InnerTableOpen();
    for (const http::Param& param : params_)
        RunSection(param.name, param.value);
    for (const RouteParam& param : added)
        RunSection(param.name, param.value);
    html_ << SectionSeparator() << BackRow(BackToStatusPage()) << "</TABLE>\r\n" << PageFrameClose();
    return std::move(html_);
}

SectionOutcome StatusPage::ActAlone(std::string_view name, std::string_view value) {
    const Section* section = SectionOf(name, value, false);
    if (section == nullptr || section->act == nullptr) return {};
    ReadCorvaneState();
    return (this->*section->act)(value);
}

void StatusPage::RunSection(std::string_view name, std::string_view value) {
    const Section* section = SectionOf(name, value, false);
    if (section == nullptr) return;
    SectionOutcome outcome;
    if (section->act) {
        outcome = (this->*section->act)(value);
        if (section->audits) RecordInAuditTrail(request_, outcome.audit);
    }
    (this->*section->view)(value, outcome);
}

void StatusPage::ReadCorvaneState() {
    state_.as_service = corvane::IsCorvaneServiceRunning(Corvane(), Settings());
    state_.command_interface = Corvane().pipe && Corvane().pipe->Connected();
    if (!state_.as_service) state_.windows = corvane::InspectCorvaneWindows(Corvane(), Settings());
}

bool StatusPage::Reached(const SentCommand& sent) {
    if (ServerState() != sent.state_after) return false;
    // The pipe goes down with Corvane, and comes back only after the restarted one is ready.
    if (sent.state_after == "down") return !state_.command_interface;
    if (sent.state_after == "up" && sent.pipe_was_up) return state_.command_interface;
    return true;
}

void StatusPage::AwaitCommandOutcome() {
    if (!sent_) return;
    const SentCommand sent = *sent_;
    sent_.reset();
    ReadCorvaneState();
    for (int look = 0; look < kOutcomeLooks && !Reached(sent); ++look) {
        Corvane().machine.clock.Sleep(kOutcomeLookMs);
        ReadCorvaneState();
    }
}

std::string_view StatusPage::ServerState() {
    if (state_.as_service) {
        const int service_state = corvane::QueryServiceState(Corvane(), Corvane().CorvaneServiceName());
        if (service_state == 4) return "up";
        if (service_state >= 5 && service_state <= 7) return "offline";
        return "down";
    }
    if (state_.windows.FrameWindow == 0) return "down";
    if (state_.windows.Online == corvane::OnlineState::osOffline) return "offline";
    return "up";
}

Html StatusPage::StatusIcon() {
    if (NotAnswering()) {
        return Html(
            "<Img src=notanswering.gif border=\"0\" title=\"Corvane is not answering\" "
            "style=\"vertical-align:-10px;\"><br>");
    }
    const std::string_view state = ServerState();
    Html icon("<Img src=");
    icon << state << ".gif border=\"0\" title=\"Server is " << state
         << "\" style=\"vertical-align:-10px;\"><br>";
    return icon;
}

std::optional<std::string> StatusPage::PipeRequest(int command, std::optional<std::string_view> parameter) {
    auto& pipe = *Corvane().pipe;
    const auto id = corvane::TPipeClientWrapper::NewRequestId();
    pipe.SendCommand(command, id, parameter);
    // Waiting on Corvane takes no processor: another page is built meanwhile.
    const PageGate::Aside aside(request_.builder);
    auto reply = pipe.WaitReply(id);
    if (!reply) unanswered_ = true;
    return reply;
}

SectionOutcome StatusPage::NewUserAct(std::string_view) {
    SaveOutcome saved = SaveNewUserForm(request_, params_);
    SectionOutcome outcome{.acted = !saved.refused, .result = std::move(saved.text)};
    if (saved.audit) outcome.audit.push_back(std::move(*saved.audit));
    return outcome;
}

SectionOutcome StatusPage::NewAliasAct(std::string_view) {
    SaveOutcome saved = SaveNewAliasForm(request_, params_);
    SectionOutcome outcome{.acted = !saved.refused, .result = std::move(saved.text)};
    if (saved.audit) outcome.audit.push_back(std::move(*saved.audit));
    return outcome;
}

void StatusPage::AuditView(std::string_view, const SectionOutcome&) {
    if (request_.audit_trail != nullptr)
        html_ << SectionSeparator() << AuditSection(request_, AuditScope::kWholeServer);
}

void StatusPage::StatusIconView(std::string_view, const SectionOutcome&) {
    AwaitCommandOutcome();
    html_ << "<H3 align=\"left\">Corvane status: " << StatusIcon() << "</H3>";
}

void StatusPage::StatusView(std::string_view, const SectionOutcome&) {
    AwaitCommandOutcome();
    Log("Getting Corvane status");
    state_.loaded_protocols = corvane::ReadLoadedProtocols(Corvane(), Settings());
    // Asked first: whether Corvane answers decides the state the section shows.
    std::optional<std::string> module_reply;
    if (state_.command_interface) module_reply = PipeRequest(corvane::kCommandStatus);
    const std::string_view state = ServerState();
    html_ << SectionBoxOpen("25%");
    html_ << "<H2>Corvane status: " << StatusIcon() << "</H2>";
    if (NotAnswering()) {
        html_ << "<H3>Corvane is not answering</H3><br>";
    } else if (state != "down") {
        html_ << (state_.as_service ? Markup("<H3>Running as service</H3><br>")
                                    : Markup("<H3>Running as program</H3><br>"));
    }
    if (!state_.as_service && state_.windows.InstanceCount > 1) {
        html_ << "<font color=\"red\">Warning:</font> " << state_.windows.InstanceCount
              << " instances of Corvane are running!<BR>";
        html_ << "         Listing only modules in the first instance.<BR>";
    }
    html_ << "Program version - " << Settings().CorvaneVersion << "<BR>";
    html_ << "Hostname - " << Settings().HostName << "<BR>";

    if (state_.as_service && !state_.command_interface) {
        html_ << "Module status information not available<BR>";
        html_ << "(Corvane is running as service without command daemon loaded)<BR>";
    } else if (state_.command_interface) {
        if (!module_reply || module_reply->empty()) {
            html_ << "Module status information not available<BR>";
            html_ << "(Timeout while waiting for server reply)";
        } else {
            for (const auto& line : text::SplitLines(*module_reply))
                html_ << StatusReplyLine(line);
        }
        if (request_.module_pause_control)
            html_ << PauseForms(module_reply.value_or(std::string()), state_.loaded_protocols);
    } else {
        for (const auto& module : InspectedModules()) {
            const auto& info = corvane::WindowInfoOf(module.module);
            const ModuleState module_state = corvane::ModuleStateOf(
                Corvane().machine.windows, state_.windows.Module(module.module), info.pause_box,
                IsConfigured(state_.loaded_protocols, info.protocol_bit));
            html_ << module.label << ModuleStateDisplay(module_state) << "<BR>";
        }
    }
    html_ << SectionBoxClose(2) << SectionSeparator();
}

void StatusPage::QueueView(std::string_view, const SectionOutcome&) {
    Log("Getting queue status");
    html_ << SectionBoxOpen("30%") << "<H2>Mail queue status</H2>";
    html_ << RenderQueueReport(corvane::ReadQueueReport(Corvane(), Settings()));
    html_ << SectionBoxClose(2) << SectionSeparator();
}

void StatusPage::DiskView(std::string_view, const SectionOutcome&) {
    Log("Getting disk usage");
    const std::string& root = Settings().MailboxRoot;
    const std::string drive = root.size() >= 2 && root[1] == ':' ? root.substr(0, 2) : std::string();
    // Without a drive part the space is that of the file system that holds the mailboxes.
    const platform::DiskSpace space =
        Corvane().machine.files.DiskSpaceOf(drive.empty() ? root : drive + "\\").ValueOr({});
    html_ << SectionBoxOpen("80%") << "<H2>Disk capacity</H2>" << DiskSpaceText(drive, space);
    html_ << SectionBoxClose(2);
    platform::TrimWorkingSet();
}

SectionOutcome StatusPage::CommandAct(std::string_view command) {
    const bool loader = http::HasParam(params_, "loader");
    const corvane::ChangeOutcome outcome =
        corvane::ExecuteAdminCommand(Corvane(), Settings(), command, loader, state_.windows.FrameWindow);
    const bool confirmed = outcome != corvane::ChangeOutcome::kUnconfirmed;
    if (!confirmed) unanswered_ = true;
    if (const auto state_after = StateAfter(command))
        sent_ = SentCommand{*state_after, state_.command_interface};
    return {
        .acted = true,
        .confirmed = confirmed,
        .audit = {{"", "server command: " + std::string(command) + (loader ? " (through loader.exe)" : "") +
                           (confirmed ? "" : ", not confirmed")}}};
}

void StatusPage::CommandView(std::string_view command, const SectionOutcome& outcome) {
    html_ << "<H2>Server command sent</H2>";
    const CommandFace* face = FaceOfCommand(command);
    if (face == nullptr) {
        if (outcome.confirmed) {
            html_ << "Command <u>" << command << "</u> has been sent to server.";
        } else {
            html_ << "Command <u>" << command << "</u> " << corvane::kSentNotConfirmed << ".";
        }
        return;
    }
    html_ << "<p class=\"command-outcome\">" << face->requested << ".";
    if (!outcome.confirmed) {
        html_ << " The request was " << corvane::kSentNotConfirmed << ".</p>";
        return;
    }
    // What Corvane did, read back from its state after the wait the status shown below it makes.
    const bool status_follows =
        http::ParamIs(params_, "service", "status") || http::HasParam(params_, "statusicon");
    if (sent_ && status_follows) {
        const SentCommand sent = *sent_;
        AwaitCommandOutcome();
        if (Reached(sent)) {
            html_ << " " << face->done;
        } else {
            html_ << " " << face->not_done << " (" << StateInWords(ServerState()) << ").";
        }
    }
    html_ << "</p>";
}

SectionOutcome StatusPage::PollAct(std::string_view key) {
    if (state_.as_service || key.empty()) return {};
    platform::WindowHandle target = 0;
    if (key == "core") target = state_.windows.Module(WindowModule::kCore);
    if (key == "pop3") target = state_.windows.Module(WindowModule::kPop3Client);
    if (key == "smtpe") target = state_.windows.Module(WindowModule::kSmtpEndToEnd);
    if (key == "smtpc") target = state_.windows.Module(WindowModule::kSmtpRelay);
    if (target == 0) return {};
    corvane::ClickDialogButton(Corvane().machine.windows, target, 201);
    return {.acted = true, .audit = {{"", "poll: " + std::string(key)}}};
}

void StatusPage::PollView(std::string_view key, const SectionOutcome& outcome) {
    if (state_.as_service) {
        html_ << "Poll function not available when Corvane is running as service<BR>";
        return;
    }
    if (key.empty()) return;
    html_ << SectionSeparator() << SectionBoxOpen("30%") << "<H2>Polling</H2>";
    html_ << "<p class=\"command-outcome\">" << PollOutcomeWords(key, outcome.acted) << "</p><P>"
          << SectionBoxClose(2) << SectionSeparator();
}

SectionOutcome StatusPage::PauseOrUnpause(std::string_view key, bool pause) {
    if (!state_.command_interface || key.empty()) return {};
    const std::optional<PauseTarget> target = PauseTargetOf(key);
    if (!target) return {};
    const std::string parameter(1, target->letter);
    auto reply = PipeRequest(pause ? corvane::kCommandPause : corvane::kCommandUnpause, parameter);
    std::string change = (pause ? "pause: " : "unpause: ") + std::string(key) +
                         (reply ? ", reply: " + *reply : ", not confirmed");
    return {.acted = true, .reply = std::move(reply), .audit = {{"", std::move(change)}}};
}

void StatusPage::PausingView(std::string_view key, const SectionOutcome& outcome, bool pause) {
    if (!state_.command_interface) {
        html_ << (pause ? Markup("Pause") : Markup("Unpause"))
              << " function only available when the command interface daemon is loaded<BR>";
        return;
    }
    const std::string_view name = pause ? "pause" : "unpause";
    if (key == kNoModuleChosen) {
        bool chosen = false;
        for (const http::Param& param : params_)
            chosen = chosen || (param.name == name && param.value != kNoModuleChosen);
        if (!chosen)
            html_ << SectionSeparator() << SectionBoxOpen("30%")
                  << (pause ? Markup("<H2>Pausing</H2>") : Markup("<H2>Unpausing</H2>"))
                  << "<p class=\"command-outcome\">Choose a module.</p>" << SectionBoxClose(2)
                  << SectionSeparator();
        return;
    }
    if (key.empty()) return;
    html_ << SectionSeparator() << SectionBoxOpen("30%")
          << (pause ? Markup("<H2>Pausing</H2>") : Markup("<H2>Unpausing</H2>"));
    const std::optional<PauseTarget> target = PauseTargetOf(key);
    if (!outcome.acted || !target) {
        html_ << key << (pause ? Markup(" pause failed") : Markup(" unpause failed"));
    } else {
        // What Corvane did, from its status after the command, not from its reply alone.
        std::optional<corvane::ModuleState> state_after;
        if (outcome.reply && !corvane::TPipeClientWrapper::IsRefusal(*outcome.reply)) {
            if (const auto status = PipeRequest(corvane::kCommandStatus))
                state_after = StateInStatusReply(*status, target->letter);
        }
        html_ << "<p class=\"command-outcome\">"
              << PauseOutcomeWords(*target, pause, outcome.reply, state_after) << "</p>";
    }
    html_ << "<P>" << SectionBoxClose(2) << SectionSeparator();
}

void StatusPage::LogView(std::string_view key, const SectionOutcome&) {
    html_ << "<TR><td align=\"left\">" << LogLinks(request_, key)
          << LogSearchForms(request_, params_, key, false);
    const corvane::LogFileChoice choice = corvane::FindLogFile(Corvane(), Settings(), key);
    if (choice.result == corvane::LogFileSearch::kUnknownKey) {
        html_ << "No such log file (" << key << ")";
    } else if (choice.result == corvane::LogFileSearch::kNotFound) {
        html_ << "<H2>" << LogNameOf(key) << " log not found</H2>";
    } else {
        const corvane::LogTail tail = corvane::ReadLogTail(Corvane(), choice.name, request_.log_cut);
        html_ << "<H2>" << LogNameOf(key) << " log, latest entries</H2>";
        if (!tail.text.empty()) {
            // Every log is long enough to want the filter, not only the SMTP ones.
            html_ << "<SCRIPT language=\"JavaScript1.1\" src=\"logfilter.js\"></SCRIPT>";
            // Enter in the filter filters, as the button does, and never leaves the log.
            html_ << "<FORM onSubmit=\"filterText(this.logtext,this.filter); return false;\"><label><span "
                     "class=\"sr-only\">"
                  << key
                  << " log</span><TEXTAREA name=\"logtext\" rows=\"15\" cols=\"95\" style=\"float:left;\" "
                     "READONLY>"
                  << ShownLogLines(tail.text) << "</TEXTAREA></label>";
            html_ << "&nbsp;<label>Lines with <INPUT type=\"text\" name=\"filter\" size=\"15\" "
                     "title=\"Show "
                     "only lines with this text.&#13;If empty, show only lines with errors or "
                     "notifications.\"></label><P>";
            html_ << "&nbsp;<INPUT type=\"button\" value=\"Filter log\" title=\"Apply or remove filter\" "
                     "onClick=\"filterText(this.form.logtext,this.form.filter);\">";
            html_ << "</FORM>";
        }
        if (key == "holdgate")
            html_ << "<p style=\"clear:both;\"><BR>"
                  << RenderLogSummary(corvane::LogSummary(Corvane().machine.files, choice.name));
    }
    html_ << "</TD></TR>";
}

}  // namespace

bool StatusPageChanges(const http::Params& params) {
    // Names and values in any letter case, more than the page itself takes: refusing too much
    // from another site costs nothing.
    for (const http::Param& param : params) {
        const Section* section = SectionOf(param.name, param.value, true);
        if (section != nullptr && section->changes != Changes::kNothing) return true;
    }
    return false;
}

Html BuildStatusPage(const PageRequest& request, const http::Params& params) {
    return StatusPage(request, params).Build({});
}

namespace {

// The administrator's start: the request's own sections first.
constexpr RouteParam kDefaultSections[] = {
    {"service", "status"}, {"service", "queue"}, {"service", "disk"}, {"service", "audit"}};
// The server control form's page: the state after the command it sent.
constexpr RouteParam kStatusIconSection[] = {{"statusicon", "1"}};

RouteView StatusPageView(const RouteCall& call, const ActOutcome&) {
    return {StatusPage(call.request, call.params).Build(call.route.added_params)};
}

constexpr Route kRoutes[] = {
    {.name = "status page",
     .who = Who::kAdministrator,
     .model = "status",
     .changes = Changes::kByParameters,
     .changes_when = StatusPageChanges,
     .audits = {.changes = true},
     .view = StatusPageView,
     .fragment = Fragment::kNone,
     .added_params = kDefaultSections},
    {.name = "server control",
     .who = Who::kAdministrator,
     .model = "control",
     .changes = Changes::kByParameters,
     .changes_when = StatusPageChanges,
     .audits = {.changes = true},
     .view = StatusPageView,
     .fill_fragment = FillControlFragment,
     .added_params = kStatusIconSection},
    {.name = "tools",
     .who = Who::kAdministrator,
     .title = "Status",
     .menu = "/?model=status",
     .action = "tools",
     .changes = Changes::kByParameters,
     .changes_when = StatusPageChanges,
     .audits = {.changes = true},
     .view = StatusPageView},
};

}  // namespace

ActOutcome StatusSectionAct(const RouteCall& call, std::string_view section) {
    StatusPage page(call.request, call.params);
    const std::string value = http::ParamValue(call.params, section);
    SectionOutcome acted = page.ActAlone(section, value);
    ActOutcome outcome;
    outcome.audit = std::move(acted.audit);
    if (!acted.acted) {
        outcome.save =
            SaveOutcome::Refused(Html("Not done: nothing of that name can be ") << section << " now.");
        outcome.save->field = section;
    } else if (const bool asks_reply = section == "pause" || section == "unpause";
               !acted.confirmed ||
               (asks_reply && (!acted.reply || corvane::TPipeClientWrapper::IsRefusal(*acted.reply)))) {
        outcome.save = SaveOutcome::Refused(Html("Sent, but Corvane did not confirm it."));
    } else {
        outcome.save = SaveOutcome::Done(Html("Done."));
    }
    return outcome;
}

std::span<const Route> StatusPageRoutes() {
    return kRoutes;
}

}  // namespace pages
