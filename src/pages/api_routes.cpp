// The API's rows and views.
#include "pages/api_routes.h"

#include <algorithm>

#include "corvane/alias_file.h"
#include "corvane/mailbox_figures.h"
#include "corvane/mailbox_settings_files.h"
#include "corvane/mailbox_summary.h"
#include "corvane/queued_message.h"
#include "corvane/read_file.h"
#include "corvane/user_list.h"
#include "http/auth_secrets.h"
#include "mail/mail_wrapper.h"
#include "pages/account_form_page.h"
#include "pages/api_json.h"
#include "pages/audit_record.h"
#include "pages/log_search_page.h"
#include "pages/mailbox_page.h"
#include "pages/message_list_page.h"
#include "pages/metrics.h"
#include "pages/openapi.h"
#include "pages/status_page.h"
#include "text/text.h"

namespace pages {
namespace {

std::string_view StateWord(int state) {
    switch (state) {
        case 0:
            return "not active";
        case 1:
            return "running";
        case 2:
            return "paused";
        default:
            return "unknown";
    }
}

RouteView Answer(int status, const Json& body) {
    return {.own_answer = JsonAnswer(status, body)};
}

// The refusal of a mailbox's access rule, as its page words it.
std::optional<RouteView> AccessRefusal(const RouteCall& call) {
    if (!call.mailbox || call.mailbox->Granted()) return std::nullopt;
    using Outcome = MailboxAccess::Outcome;
    const Outcome outcome = call.mailbox->outcome;
    const int status = outcome == Outcome::kNotFound        ? 404
                       : outcome == Outcome::kNameMissing   ? 400
                       : outcome == Outcome::kPasswordError ? 401
                                                            : 403;
    return RouteView{
        .own_answer = JsonRefusal(status, Utf8Of(call.request, PlainText(call.mailbox->RefusalText().str())),
                                  outcome == Outcome::kNameMissing ? "account" : "")};
}

RouteView StatusView(const RouteCall& call, const ActOutcome&) {
    const CorvaneFigures figures = ReadCorvaneFigures(call.request);
    Json modules = Json::array();
    for (const auto& module : figures.modules)
        modules.push_back({{"name", module.name}, {"state", StateWord(module.state)}});
    return Answer(200, {{"up", figures.up},
                        {"version", figures.version},
                        {"host", figures.host},
                        {"mode", figures.mode},
                        {"modules", modules}});
}

RouteView QueuesView(const RouteCall& call, const ActOutcome&) {
    const std::int64_t now = http::UnixSeconds(call.request.corvane.machine.clock.Now());
    Json messages = Json::array();
    for (const auto& message :
         corvane::ListQueuedMessages(call.request.corvane.machine.files, call.request.settings)) {
        messages.push_back(
            {{"queue", message.smtp_queue ? "smtp" : "mail"},
             {"id", Utf8Of(call.request, message.id)},
             {"from", Utf8Of(call.request, message.sender)},
             {"to", Utf8Of(call.request, message.first_recipient)},
             {"size", message.size},
             {"age_seconds", std::max<std::int64_t>(0, now - http::UnixSeconds(message.modified))},
             {"trace", "/api/v1/trace?days=7&find=" + Utf8Of(call.request, message.id)}});
    }
    return Answer(200, {{"messages", messages}});
}

std::string_view AutoreplyWord(corvane::AutoreplyState state) {
    switch (state) {
        case corvane::AutoreplyState::kOff:
            return "off";
        case corvane::AutoreplyState::kUntilCancelled:
            return "until cancelled";
        case corvane::AutoreplyState::kDated:
            break;
    }
    return "dated";
}

Json Strings(const PageRequest& request, const std::vector<std::string>& values) {
    Json list = Json::array();
    for (const auto& value : values)
        list.push_back(Utf8Of(request, value));
    return list;
}

RouteView MailboxesView(const RouteCall& call, const ActOutcome&) {
    const PageRequest& request = call.request;
    Json mailboxes = Json::array();
    for (const auto& mailbox : corvane::SummariseMailboxes(request.corvane.machine.files, request.settings)) {
        mailboxes.push_back({{"name", Utf8Of(request, mailbox.user.mailbox)},
                             {"full_name", Utf8Of(request, mailbox.user.full_name)},
                             {"folder_exists", mailbox.folder_exists},
                             {"messages", mailbox.figures.message_count},
                             {"bytes", mailbox.figures.total_bytes},
                             {"autoreply", AutoreplyWord(mailbox.autoreply)},
                             {"forwarding", Strings(request, mailbox.forward.addresses)}});
    }
    return Answer(200, {{"mailboxes", mailboxes}});
}

RouteView MailboxView(const RouteCall& call, const ActOutcome&) {
    if (auto refused = AccessRefusal(call)) return std::move(*refused);
    const PageRequest& request = call.request;
    const platform::Files& files = request.corvane.machine.files;
    const std::string folder = call.mailbox->Folder + "\\";
    const auto read = [&](std::string_view name) {
        return corvane::ReadFileToString(files, folder + std::string(name));
    };
    const auto exists = [&](std::string_view name) { return files.FileExists(folder + std::string(name)); };
    Json autoreply = {{"active", false}, {"text", ""}, {"start", ""}, {"end", ""}};
    if (exists("AREPLY.CFG")) {
        const corvane::AutoreplyDates dates = corvane::ReadAutoreplyDates(read("AREPLY.CFG"));
        autoreply["start"] = dates.start;
        autoreply["end"] = dates.end;
        if (exists("AR.TXT"))
            autoreply = Json{{"active", true},
                             {"text", Utf8Of(request, read("AR.TXT"))},
                             {"start", dates.start},
                             {"end", dates.end}};
    } else if (exists("AREPLY.CV")) {
        autoreply["active"] = true;
        autoreply["text"] = Utf8Of(request, read("AREPLY.CV"));
    } else if (exists("AREPLY")) {
        autoreply["text"] = Utf8Of(request, read("AREPLY"));
    }
    const corvane::ForwardSettings forward = corvane::ReadForwardFile(read("FORWARD"));
    const corvane::MailboxFigures figures = corvane::CountMailboxFiles(files, folder);
    return Answer(
        200, {{"name", Utf8Of(request, call.mailbox->Mailbox)},
              {"full_name",
               Utf8Of(request, corvane::LookupFullName(files, request.settings, call.mailbox->Mailbox))},
              {"messages", figures.message_count},
              {"bytes", figures.total_bytes},
              {"autoreply", autoreply},
              {"forwarding",
               {{"addresses", Strings(request, forward.addresses)}, {"delete_after", forward.delete_after}}},
              {"locked", exists("mailboxp.lck")}});
}

RouteView AliasesView(const RouteCall& call, const ActOutcome&) {
    const PageRequest& request = call.request;
    std::vector<std::string> lines;
    std::string bytes;
    std::string error;
    if (!request.settings.AliasFile.empty() &&
        !corvane::ReadAliasFile(request.corvane.machine.files, request.settings.AliasFile, lines, bytes,
                                error))
        return {.own_answer = JsonRefusal(500, Utf8Of(request, error))};
    Json aliases = Json::array();
    for (const auto& line : lines) {
        const auto split = text::SplitAt(line, '=');
        aliases.push_back(
            {{"alias", Utf8Of(request, split.before)}, {"address", Utf8Of(request, split.after)}});
    }
    return Answer(200, {{"aliases", aliases}});
}

RouteView MessagesView(const RouteCall& call, const ActOutcome&) {
    if (auto refused = AccessRefusal(call)) return std::move(*refused);
    const MailboxAccess& access = *call.mailbox;
    PageRequest in_utf8 = call.request;
    in_utf8.page_charset = mail::CharsetId::kUtf8;
    const mail::MailLocale locale = MailLocaleOf(in_utf8);
    const platform::Files& files = call.request.corvane.machine.files;
    std::vector<platform::FolderEntry> entries = files.ListFolder(access.Folder).ValueOr({});
    std::erase_if(entries,
                  [](const platform::FolderEntry& entry) { return !corvane::IsListedMessage(entry); });
    // Corvane numbers its message files upwards, so the newest come first by name.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name > b.name; });
    const int count = static_cast<int>(entries.size());
    const int pages = std::max(1, (count + kMessageListPageSize - 1) / kMessageListPageSize);
    const int page =
        std::clamp(text::ParseInt32(http::ParamValue(call.params, "page")).value_or(1), 1, pages);
    const int first = (page - 1) * kMessageListPageSize;
    const int last = std::min(first + kMessageListPageSize, count);
    Json messages = Json::array();
    for (int i = first; i < last; ++i) {
        const platform::FolderEntry& entry = entries[static_cast<std::size_t>(i)];
        Json message = {{"file", Utf8Of(call.request, entry.name)}, {"size", entry.size}};
        mail::TMailWrapper wrapper(files, locale);
        wrapper.MessageFile = access.Folder + "\\" + entry.name;
        try {
            wrapper.LoadHeader();
            message["from"] = wrapper.From();
            message["subject"] = wrapper.Subject();
            message["date"] = wrapper.Date();
        } catch (const std::exception&) {
            message["error"] = "The message could not be read.";
        }
        messages.push_back(std::move(message));
    }
    RouteView view =
        Answer(200, {{"page", page}, {"pages", pages}, {"count", count}, {"messages", messages}});
    if (count > 0 && IsReadByAdministrator(call.request, access.Mailbox))
        view.reads.push_back({access.Mailbox, "message list read: " + std::to_string(first + 1) + " to " +
                                                  std::to_string(last)});
    return view;
}

RouteView LogLinesView(const RouteCall& call, std::string_view text_param, bool with_module) {
    const corvane::LogSearchQuery query = LogSearchQueryOf(call.params, text_param, with_module);
    if (query.text.empty()) return {.own_answer = JsonRefusal(400, "Nothing to look for.", text_param)};
    const corvane::LogSearchResult result = RunLogSearch(call.request, query);
    Json lines = Json::array();
    for (const auto& match : result.matches) {
        const corvane::LogSearchFile& file = result.files[match.file];
        lines.push_back({{"module", file.module},
                         {"file", Utf8Of(call.request, file.name)},
                         {"stamp", match.stamp},
                         {"line", Utf8Of(call.request, match.line)}});
    }
    return Answer(200, {{"lines", lines}, {"truncated", result.truncated}});
}

RouteView LogSearchView(const RouteCall& call, const ActOutcome&) {
    return LogLinesView(call, "find", true);
}

RouteView TraceView(const RouteCall& call, const ActOutcome&) {
    return LogLinesView(call, "find", false);
}

RouteView DescriptionView(const RouteCall&, const ActOutcome&) {
    return Answer(200, OpenApiDocument());
}

// A change's answer: what its act did, or its refusal with the field it is about, by the API's name.
RouteView ChangeView(const RouteCall& call, const ActOutcome& outcome) {
    if (auto refused = AccessRefusal(call)) return std::move(*refused);
    const PageRequest& request = call.request;
    if (!outcome.save) return Answer(200, {{"done", true}});
    const SaveOutcome& save = *outcome.save;
    const std::string text = Utf8Of(request, PlainText(save.text.str()));
    if (!save.refused) return Answer(200, {{"done", true}, {"result", text}});
    std::string_view field = save.field;
    for (const ApiField& body_field : call.route.body)
        if (body_field.param == save.field) field = body_field.json;
    return {.own_answer = JsonRefusal(422, text, field)};
}

ActOutcome PauseAct(const RouteCall& call) {
    return StatusSectionAct(call, "pause");
}
ActOutcome UnpauseAct(const RouteCall& call) {
    return StatusSectionAct(call, "unpause");
}
ActOutcome PollAct(const RouteCall& call) {
    return StatusSectionAct(call, "poll");
}
ActOutcome CommandAct(const RouteCall& call) {
    return StatusSectionAct(call, "control");
}

// The JSON Schemas of the answers, for the description.
constexpr std::string_view kStatusAnswer =
    R"({"type": "object", "required": ["up", "version", "host", "mode", "modules"],
 "properties": {"up": {"type": "boolean"}, "version": {"type": "string"}, "host": {"type": "string"},
  "mode": {"enum": ["service", "program"]},
  "modules": {"type": "array", "items": {"type": "object", "required": ["name", "state"],
   "properties": {"name": {"type": "string"}, "state": {"enum": ["not active", "running", "paused", "unknown"]}}}}}})";
constexpr std::string_view kQueuesAnswer = R"({"type": "object", "required": ["messages"],
 "properties": {"messages": {"type": "array", "items": {"type": "object",
  "required": ["queue", "id", "from", "to", "size", "age_seconds", "trace"],
  "properties": {"queue": {"enum": ["mail", "smtp"]}, "id": {"type": "string"}, "from": {"type": "string"},
   "to": {"type": "string"}, "size": {"type": "integer", "minimum": 0},
   "age_seconds": {"type": "integer", "minimum": 0}, "trace": {"type": "string"}}}}}})";
constexpr std::string_view kMailboxesAnswer = R"({"type": "object", "required": ["mailboxes"],
 "properties": {"mailboxes": {"type": "array", "items": {"type": "object",
  "required": ["name", "full_name", "folder_exists", "messages", "bytes", "autoreply", "forwarding"],
  "properties": {"name": {"type": "string"}, "full_name": {"type": "string"}, "folder_exists": {"type": "boolean"},
   "messages": {"type": "integer", "minimum": 0}, "bytes": {"type": "integer", "minimum": 0},
   "autoreply": {"enum": ["off", "until cancelled", "dated"]},
   "forwarding": {"type": "array", "items": {"type": "string"}}}}}}})";
constexpr std::string_view kMailboxAnswer = R"({"type": "object",
 "required": ["name", "full_name", "messages", "bytes", "autoreply", "forwarding", "locked"],
 "properties": {"name": {"type": "string"}, "full_name": {"type": "string"},
  "messages": {"type": "integer", "minimum": 0}, "bytes": {"type": "integer", "minimum": 0},
  "autoreply": {"type": "object", "required": ["active", "text", "start", "end"],
   "properties": {"active": {"type": "boolean"}, "text": {"type": "string"}, "start": {"type": "string"},
    "end": {"type": "string"}}},
  "forwarding": {"type": "object", "required": ["addresses", "delete_after"],
   "properties": {"addresses": {"type": "array", "items": {"type": "string"}}, "delete_after": {"type": "boolean"}}},
  "locked": {"type": "boolean"}}})";
constexpr std::string_view kAliasesAnswer = R"({"type": "object", "required": ["aliases"],
 "properties": {"aliases": {"type": "array", "items": {"type": "object", "required": ["alias", "address"],
  "properties": {"alias": {"type": "string"}, "address": {"type": "string"}}}}}})";
constexpr std::string_view kMessagesAnswer =
    R"({"type": "object", "required": ["page", "pages", "count", "messages"],
 "properties": {"page": {"type": "integer", "minimum": 1}, "pages": {"type": "integer", "minimum": 1},
  "count": {"type": "integer", "minimum": 0},
  "messages": {"type": "array", "items": {"type": "object", "required": ["file", "size"],
   "properties": {"file": {"type": "string"}, "size": {"type": "integer", "minimum": 0}, "from": {"type": "string"},
    "subject": {"type": "string"}, "date": {"type": "string"}, "error": {"type": "string"}}}}}})";
constexpr std::string_view kLogLinesAnswer = R"({"type": "object", "required": ["lines", "truncated"],
 "properties": {"truncated": {"type": "boolean"},
  "lines": {"type": "array", "items": {"type": "object", "required": ["module", "file", "stamp", "line"],
   "properties": {"module": {"type": "string"}, "file": {"type": "string"}, "stamp": {"type": "string"},
    "line": {"type": "string"}}}}}})";
constexpr std::string_view kChangeAnswer = R"({"type": "object", "required": ["done"],
 "properties": {"done": {"const": true}, "result": {"type": "string"}}})";
constexpr std::string_view kDescriptionAnswer = R"({"type": "object", "required": ["openapi", "paths"]})";

constexpr ApiField kAutoreplyFields[] = {{"active", "active", "boolean"},
                                         {"text", "areply"},
                                         {"start", "arStart"},
                                         {"end", "arEnd"},
                                         {"exceptions", "exceptions"}};
constexpr ApiField kForwardingFields[] = {{"addresses", "fwd", "array"},
                                          {"delete_after", "deletemsg", "boolean"}};
constexpr ApiField kUserFields[] = {
    {"name", "accountname"}, {"full_name", "fullname"}, {"password", "accountpasswd"}};
constexpr ApiField kAliasFields[] = {{"alias", "alias"}, {"address", "realaddress"}};
constexpr ApiField kCommandFields[] = {{"loader", "loader", "boolean"}};

constexpr RouteParam kPageQuery[] = {{"page", "the page, from 1"}};
constexpr RouteParam kLogSearchQuery[] = {{"find", "the text to find"},
                                          {"module", "the module's log, empty for every log"},
                                          {"days", "today and the days before, 1 to 31"}};
constexpr RouteParam kTraceQuery[] = {{"find", "a message id or an address"},
                                      {"days", "today and the days before, 1 to 31"}};

// The parameters the page's form sends beside its fields, which its act reads.
constexpr RouteParam kAutoreplySave[] = {{"service", "autoreply"}, {"save", "1"}};
constexpr RouteParam kForwardingSave[] = {{"service", "forward"}, {"save", "1"}};
constexpr RouteParam kFormSave[] = {{"save", "1"}};

constexpr Route kRoutes[] = {
    {.name = "api status",
     .who = Who::kAdministrator,
     .method = "GET",
     .path = "/api/v1/status",
     .summary = "Corvane's state, version, host and modules",
     .answer = kStatusAnswer,
     .changes = Changes::kNothing,
     .view = StatusView,
     .fragment = Fragment::kNone},
    {.name = "api queues",
     .who = Who::kAdministrator,
     .method = "GET",
     .path = "/api/v1/queues",
     .summary = "Every queued message: id, sender, first recipient, size, age and its trace",
     .answer = kQueuesAnswer,
     .changes = Changes::kNothing,
     .view = QueuesView,
     .fragment = Fragment::kNone},
    {.name = "api mailboxes",
     .who = Who::kAdministrator,
     .method = "GET",
     .path = "/api/v1/mailboxes",
     .summary = "The mailboxes with their figures",
     .answer = kMailboxesAnswer,
     .changes = Changes::kNothing,
     .view = MailboxesView,
     .fragment = Fragment::kNone},
    {.name = "api mailbox",
     .who = Who::kAnybody,
     .method = "GET",
     .path = "/api/v1/mailboxes/{account}",
     .summary = "A mailbox's figures and settings: autoreply, forwarding, IMAP lock",
     .answer = kMailboxAnswer,
     .changes = Changes::kNothing,
     .mailbox = SettingsMailbox,
     .view = MailboxView,
     .fragment = Fragment::kNone},
    {.name = "api messages",
     .who = Who::kAnybody,
     .method = "GET",
     .path = "/api/v1/mailboxes/{account}/messages",
     .summary = "A mailbox's messages, newest first, 20 a page",
     .query = kPageQuery,
     .answer = kMessagesAnswer,
     .changes = Changes::kNothing,
     .audits = {.reads_of_others = true},
     .mailbox = SettingsMailbox,
     .view = MessagesView,
     .fragment = Fragment::kNone},
    {.name = "api log search",
     .who = Who::kAdministrator,
     .method = "GET",
     .path = "/api/v1/logs/search",
     .summary = "The lines of Corvane's logs that hold a text, newest first",
     .query = kLogSearchQuery,
     .answer = kLogLinesAnswer,
     .changes = Changes::kNothing,
     .view = LogSearchView,
     .fragment = Fragment::kNone},
    {.name = "api trace",
     .who = Who::kAdministrator,
     .method = "GET",
     .path = "/api/v1/trace",
     .summary = "A message id's or an address's lines in every log, newest first",
     .query = kTraceQuery,
     .answer = kLogLinesAnswer,
     .changes = Changes::kNothing,
     .view = TraceView,
     .fragment = Fragment::kNone},
    {.name = "api aliases",
     .who = Who::kAdministrator,
     .method = "GET",
     .path = "/api/v1/aliases",
     .summary = "The aliases and the address each stands for",
     .answer = kAliasesAnswer,
     .changes = Changes::kNothing,
     .view = AliasesView,
     .fragment = Fragment::kNone},
    {.name = "api autoreply",
     .who = Who::kAnybody,
     .method = "POST",
     .path = "/api/v1/mailboxes/{account}/autoreply",
     .summary = "Sets the mailbox's autoreply; active false clears it",
     .body = kAutoreplyFields,
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = SaveAutoreplyAct,
     .view = ChangeView,
     .fragment = Fragment::kNone,
     .added_params = kAutoreplySave},
    {.name = "api forwarding",
     .who = Who::kAnybody,
     .method = "POST",
     .path = "/api/v1/mailboxes/{account}/forwarding",
     .summary = "Sets the mailbox's forwarding; no addresses clear it",
     .body = kForwardingFields,
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .mailbox = SettingsMailbox,
     .act = SaveForwardAct,
     .view = ChangeView,
     .fragment = Fragment::kNone,
     .added_params = kForwardingSave},
    {.name = "api new user",
     .who = Who::kAdministrator,
     .method = "POST",
     .path = "/api/v1/mailboxes",
     .summary = "Creates a user",
     .body = kUserFields,
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = NewUserAct,
     .view = ChangeView,
     .fragment = Fragment::kNone,
     .added_params = kFormSave},
    {.name = "api new alias",
     .who = Who::kAdministrator,
     .method = "POST",
     .path = "/api/v1/aliases",
     .summary = "Creates an alias",
     .body = kAliasFields,
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = NewAliasAct,
     .view = ChangeView,
     .fragment = Fragment::kNone,
     .added_params = kFormSave},
    {.name = "api pause",
     .who = Who::kAdministrator,
     .method = "POST",
     .path = "/api/v1/modules/{pause}/pause",
     .summary = "Pauses a module: smtp, smtpe, smtpc, pop3 or imap",
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = PauseAct,
     .view = ChangeView,
     .fragment = Fragment::kNone},
    {.name = "api unpause",
     .who = Who::kAdministrator,
     .method = "POST",
     .path = "/api/v1/modules/{unpause}/unpause",
     .summary = "Unpauses a module: smtp, smtpe, smtpc, pop3 or imap",
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = UnpauseAct,
     .view = ChangeView,
     .fragment = Fragment::kNone},
    {.name = "api poll",
     .who = Who::kAdministrator,
     .method = "POST",
     .path = "/api/v1/modules/{poll}/poll",
     .summary = "Makes a module poll now: core, pop3, smtpe or smtpc",
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = PollAct,
     .view = ChangeView,
     .fragment = Fragment::kNone},
    {.name = "api command",
     .who = Who::kAdministrator,
     .method = "POST",
     .path = "/api/v1/commands/{control}",
     .summary = "Sends a server command: exit, offline, online, start or restart",
     .body = kCommandFields,
     .answer = kChangeAnswer,
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = CommandAct,
     .view = ChangeView,
     .fragment = Fragment::kNone},
    {.name = "api description",
     .who = Who::kAnybody,
     .method = "GET",
     .path = "/api/v1/openapi.json",
     .summary = "This description",
     .answer = kDescriptionAnswer,
     .changes = Changes::kNothing,
     .view = DescriptionView,
     .fragment = Fragment::kNone},
};

}  // namespace

std::span<const Route> ApiRoutes() {
    return kRoutes;
}

}  // namespace pages
