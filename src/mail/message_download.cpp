// Message and part downloads.
#include "mail/message_download.h"

#include <optional>
#include <stdexcept>

#include "mail/mail_wrapper.h"
#include "pages/mailbox_access.h"
#include "text/path_component.h"
#include "text/text.h"

namespace mail {
namespace {

// Downloads are files to save, never content for the browser to guess at.
constexpr std::string_view kNoSniff = "X-Content-Type-Options: nosniff";

class LoadedMessage {
public:
    LoadedMessage(const pages::PageRequest& request, const std::string& path)
        : locale_(request.mail_locale ? *request.mail_locale : SystemMailLocale(request.corvane.clock)),
          wrapper_(request.corvane.files, locale_) {
        wrapper_.MessageFile = text::Trim(path);
        if (!wrapper_.MessageFile.empty()) wrapper_.LoadMessage();
    }
    TMailWrapper& wrapper() { return wrapper_; }

private:
    MailLocale locale_;
    TMailWrapper wrapper_;
};

}  // namespace

PreparedDownload PrepareDownload(const pages::PageRequest& request, const http::Params& params) {
    PreparedDownload download;
    const std::string maildir = text::Trim(http::ParamValue(params, "maildir"));
    const pages::MailboxAccess access = pages::CheckMailboxAccess(request.corvane, request.settings, params,
                                                                  request.current_user, {.maildir = maildir});
    if (!access.Granted()) return download;
    // Storing a part on the server's own disk is not offered.
    if (http::HasParam(params, "savepart")) return download;
    if (!http::HasParam(params, "streampart") && !http::HasParam(params, "streammsg")) return download;

    // A message is a file of the mailbox folder and nowhere else.
    const std::string msg_id = http::ParamValue(params, "msgid");
    if (!text::IsOnePathComponent(msg_id)) return download;
    const std::string path = access.Folder + "\\" + msg_id;
    if (request.corvane.files.FileExists(path)) download.MsgPath = path;
    return download;
}

void StreamWholeMessage(const pages::PageRequest& request, const http::Params& params,
                        const PreparedDownload& download, std::vector<std::string>& headers,
                        std::string& body) {
    LoadedMessage message(request, download.MsgPath);
    message.wrapper().DumpMessage(body, headers, http::ParamValue(params, "msgid"));
    headers.emplace_back(kNoSniff);
}

void StreamSinglePart(const pages::PageRequest& request, const http::Params& params,
                      const PreparedDownload& download, std::vector<std::string>& headers,
                      std::string& body) {
    const auto part_number = text::ParseInt32(http::ParamValue(params, "streampart"));
    if (!part_number)
        throw std::invalid_argument("\"" + http::ParamValue(params, "streampart") +
                                    "\" is not a valid integer value");
    LoadedMessage message(request, download.MsgPath);
    message.wrapper().StreamPart(body, *part_number, headers);
    headers.emplace_back(kNoSniff);
}

}  // namespace mail
