// Message and part downloads.
#include "pages/message_download.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "corvane/mailbox_figures.h"
#include "http/small_pages.h"
#include "mail/mail_wrapper.h"
#include "mail/message_dump.h"
#include "mail/part_stream.h"
#include "pages/audit_record.h"
#include "pages/mailbox_access.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {
namespace {

// Downloads are files to save, never content for the browser to guess at.
constexpr std::string_view kNoSniff = "X-Content-Type-Options: nosniff";
// A mail's HTML is somebody else's page: sandboxed, it runs no script and is its own origin, and
// it may fetch nothing, so no image reports that the mail was read. Inline images still show.
// Only our own page around it may frame it.
constexpr std::string_view kViewPolicy =
    "Content-Security-Policy: sandbox; default-src 'none'; img-src data:; frame-ancestors 'self'";
constexpr std::string_view kViewFraming = "X-Frame-Options: SAMEORIGIN";

// The type before any parameter: a converted part names its charset after it.
bool IsHtmlType(const std::string& header) {
    return text::EqualsIgnoreCase(text::TrimView(text::SplitAt(header, ';').before),
                                  "Content-type: text/html");
}

// An HTML part is shown where it stands; any other part stays a file to save.
void ShowInline(std::vector<std::string>& headers) {
    if (std::none_of(headers.begin(), headers.end(), IsHtmlType)) return;
    for (auto& header : headers) {
        if (text::EqualsIgnoreCase(text::SplitAt(header, ':').before, "Content-Disposition"))
            header = "Content-Disposition: inline";
    }
}

http::Response Refused(const Download& download) {
    switch (download.refusal) {
        case DownloadRefusal::kNoMailboxName:
            return http::SmallPageAnswer(400, http::BadRequestPage("Mailbox name not given."));
        case DownloadRefusal::kAccessDenied:
            return http::SmallPageAnswer(403, http::AccessDeniedPage());
        case DownloadRefusal::kNoSuchMailbox:
            return http::SmallPageAnswer(404,
                                         http::NotFoundPage("Mailbox " + download.mailbox + " not found."));
        case DownloadRefusal::kNoDownload:
            return http::SmallPageAnswer(
                400, http::BadRequestPage("A download names streammsg, streampart or viewpart."));
        case DownloadRefusal::kNoSuchMessage:
        case DownloadRefusal::kNone:
            break;
    }
    return http::SmallPageAnswer(404, http::NotFoundPage("No such message: " + download.msg_id));
}

class LoadedMessage {
public:
    LoadedMessage(const PageRequest& request, const std::string& path)
        : locale_(MailLocaleOf(request)), wrapper_(request.corvane.machine.files, locale_) {
        wrapper_.MessageFile = text::Trim(path);
        if (!wrapper_.MessageFile.empty()) wrapper_.LoadMessage();
    }
    mail::TMailWrapper& wrapper() { return wrapper_; }

private:
    mail::MailLocale locale_;
    mail::TMailWrapper wrapper_;
};

MailboxAccess NamedMailbox(const PageRequest& request, const http::Params& params) {
    const std::string maildir = text::Trim(http::ParamValue(params, "maildir"));
    return CheckMailboxAccess(request, params, {.maildir = maildir});
}

}  // namespace

Download PrepareDownload(const PageRequest& request, const http::Params& params) {
    return PrepareDownload(request, params, NamedMailbox(request, params));
}

Download PrepareDownload(const PageRequest& request, const http::Params& params,
                         const MailboxAccess& access) {
    Download download;
    download.kind =
        http::HasParam(params, "streammsg") ? DownloadKind::kWholeMessage : DownloadKind::kSinglePart;
    download.msg_id = http::ParamValue(params, "msgid");
    download.part = http::ParamValue(params, "streampart");
    if (http::HasParam(params, "uufile"))
        download.uu_file = text::ParseInt32(text::TrimView(http::ParamValue(params, "uufile")));
    const bool viewed = download.kind == DownloadKind::kSinglePart && !http::HasParam(params, "streampart") &&
                        http::HasParam(params, "viewpart");
    if (viewed) {
        download.kind = DownloadKind::kViewedPart;
        download.part = http::ParamValue(params, "viewpart");
    }
    download.mailbox = access.Mailbox;
    using Outcome = MailboxAccess::Outcome;
    switch (access.outcome) {
        case Outcome::kGranted:
            break;
        case Outcome::kNameMissing:
            download.refusal = DownloadRefusal::kNoMailboxName;
            return download;
        case Outcome::kNotFound:
            download.refusal = DownloadRefusal::kNoSuchMailbox;
            return download;
        case Outcome::kDenied:
        case Outcome::kMaildirDenied:
        case Outcome::kPasswordError:
            download.refusal = DownloadRefusal::kAccessDenied;
            return download;
    }
    // Storing a part on the server's own disk is not offered.
    if (http::HasParam(params, "savepart") ||
        (!http::HasParam(params, "streampart") && !http::HasParam(params, "streammsg") && !viewed)) {
        download.refusal = DownloadRefusal::kNoDownload;
        return download;
    }

    // A message is a message file of the mailbox folder and nowhere else: the folder's password
    // file is no download.
    download.refusal = DownloadRefusal::kNoSuchMessage;
    if (!corvane::IsMessageFileName(download.msg_id)) return download;
    const std::string path = access.Folder + "\\" + download.msg_id;
    if (!request.corvane.machine.files.FileExists(path)) return download;
    download.refusal = DownloadRefusal::kNone;
    download.MsgPath = path;
    if (IsReadByAdministrator(request, access.Owner)) {
        const std::string part = " part " + text::CutTo(download.part, 20);
        download.read = AuditNote{access.Owner, download.kind == DownloadKind::kWholeMessage
                                                    ? "message downloaded: " + download.msg_id
                                                : download.kind == DownloadKind::kViewedPart
                                                    ? "part viewed: " + download.msg_id + part
                                                    : "part downloaded: " + download.msg_id + part};
    }
    return download;
}

http::Response StreamDownload(const PageRequest& request, const Download& download) {
    if (download.refusal != DownloadRefusal::kNone) return Refused(download);
    http::Response response;
    if (download.kind == DownloadKind::kWholeMessage) {
        // The file is sent as it is read, never held whole; it needs no parsing.
        const std::string path = text::Trim(download.MsgPath);
        auto dump = path.empty() ? nullptr : mail::MessageDump::Open(request.corvane.machine.files, path);
        // Gone since it was found.
        if (!dump) {
            Download gone = download;
            gone.refusal = DownloadRefusal::kNoSuchMessage;
            return Refused(gone);
        }
        const std::uint64_t size = dump->Size();
        response.source = http::BodySource{
            size, [shared = std::shared_ptr<mail::MessageDump>(std::move(dump))](
                      char* into, std::size_t length) { return shared->Read(into, length); }};
        // Named after its subject, which only its header gives.
        const mail::MailLocale locale = MailLocaleOf(request);
        mail::TMailWrapper header(request.corvane.machine.files, locale);
        header.MessageFile = path;
        header.LoadHeader();
        mail::AddDumpHeaders(response.headers,
                             mail::MessageDownloadName(header.Mess.Header.Subject, download.msg_id, locale));
    } else {
        const auto part_number = text::ParseInt32(download.part);
        if (!part_number)
            throw std::invalid_argument("\"" + download.part + "\" is not a valid integer value");
        // The part is decoded while it is sent, unless only the loaded message can give it.
        const std::string path = text::Trim(download.MsgPath);
        const mail::MailLocale locale = MailLocaleOf(request);
        bool found = false;
        if (auto stream = path.empty() ? nullptr
                                       : mail::PartStream::Open(request.corvane.machine.files, path,
                                                                *part_number, locale)) {
            found = stream->Found();
            response.headers = stream->Headers();
            const std::uint64_t size = stream->Size();
            response.source = http::BodySource{
                size, [shared = std::shared_ptr<mail::PartStream>(std::move(stream))](
                          char* into, std::size_t length) { return shared->Read(into, length); }};
        } else {
            LoadedMessage message(request, download.MsgPath);
            found = message.wrapper().StreamPart(response.body, *part_number, response.headers);
        }
        if (found && download.uu_file) {
            // A file uuencoded in the part's text: only the loaded message gives it.
            response = {};
            LoadedMessage message(request, download.MsgPath);
            found = message.wrapper().StreamUuFile(response.body, *part_number, *download.uu_file,
                                                   response.headers);
        }
        if (!found) {
            const std::string missing = download.uu_file ? "no file " + std::to_string(*download.uu_file) +
                                                               " in part " + download.part
                                                         : "no part " + download.part;
            return http::SmallPageAnswer(
                404, http::NotFoundPage("Message " + download.msg_id + " has " + missing + "."));
        }
        if (download.kind == DownloadKind::kViewedPart) {
            ShowInline(response.headers);
            response.headers.emplace_back(kViewPolicy);
            response.headers.emplace_back(kViewFraming);
        }
    }
    response.headers.emplace_back(kNoSniff);
    return response;
}

MailboxAccess DownloadMailbox(const PageRequest& request, const http::Params& params) {
    if (request.administrator) return NamedMailbox(request, params);
    return CheckMailboxAccess(request, params, {.account = request.current_user});
}

namespace {

RouteView DownloadView(const RouteCall& call, const ActOutcome&) {
    const Download download = PrepareDownload(call.request, call.params, *call.mailbox);
    RouteView view;
    view.own_answer = StreamDownload(call.request, download);
    if (download.read) view.reads.push_back(*download.read);
    return view;
}

constexpr Route kRoutes[] = {
    {.name = "download",
     .who = Who::kOwner,
     .action = "exec",
     .changes = Changes::kNothing,
     .audits = {.reads_of_others = true},
     .mailbox = DownloadMailbox,
     .view = DownloadView},
};

}  // namespace

std::span<const Route> DownloadRoutes() {
    return kRoutes;
}

}  // namespace pages
