// The file server.
#include "http/file_server.h"

#include "http/mime_types.h"
#include "http/small_pages.h"
#include "text/html.h"
#include "text/text.h"

namespace http {
namespace {

std::string ClientText(const Request& request) {
    return request.client_ip + ":" + std::to_string(request.client_port);
}

}  // namespace

BodySource FileSource(std::unique_ptr<platform::FileReader> reader) {
    const std::uint64_t size = reader->Size();
    // std::function must be copyable; the reader is shared by the copies, which are never used at once.
    std::shared_ptr<platform::FileReader> file = std::move(reader);
    // A file that cannot be read on ends the body there, short of its length.
    return {size, [file](char* into, std::size_t length) { return file->Read(into, length).ValueOr(0); },
            file};
}

Response ServeFile(const Request& request, std::string_view method, const FileServerSite& site) {
    Response response;
    std::string mime_type = "Text/Html";
    const std::string_view path = request.path;

    std::string file_path = site.files.FullPathName(std::string(site.root) + std::string(path));
    // Judged on where the opened file really is: a link inside the root to something outside it is
    // outside, as is a name that the POSIX lookup found in other letters in a sibling; and what was
    // judged is what is sent, whatever changes on the way meanwhile.
    platform::Result<platform::Files::FileInFolder> opened =
        site.files.OpenFileInside(site.files.FullPathName(site.root), file_path, "index.html");
    if (opened.ok() && opened.Value().is_index)
        file_path = site.files.FullPathName(file_path + "/index.html");
    if (!opened.ok() && !opened.Failed(platform::ErrorKind::kNotFound))
        throw text::FileOpenError(platform::Describe(opened.Error()));

    if (opened.ok() && opened.Value().reader) {
        mime_type = MimeTypeOf(file_path);
        const std::uint64_t size = opened.Value().reader->Size();
        response.source = FileSource(std::move(opened.Value().reader));
        // A HEAD request gets the head a GET would get; the worker leaves the body out.
        if (text::EqualsIgnoreCase(method, "HEAD")) {
            site.request_log.Append("Answer to HEAD request sent");
        } else if (site.request_log.Enabled()) {
            site.request_log.Append("Serving file " + file_path + " (" + std::to_string(size) +
                                    " bytes) to " + ClientText(request));
            site.request_log.Append("  MIME type: " + mime_type);
        }
    } else if (opened.ok()) {
        response.status = 403;
        response.body = AccessDeniedPage();
        if (site.request_log.Enabled()) {
            site.request_log.Append("403 - access denied. File " + file_path + " requested by " +
                                    ClientText(request));
        }
    } else {
        response.status = 404;
        response.body =
            "<html><head><title>Error</title></head>\r\n<body><h1>404. File not found</h1>\r\n"
            "Unable to retrieve the requested document (" +
            text::HtmlEscape(path) + ")\r\n</body></html>\r\n";
        site.request_log.Append("404 - not found");
    }

    response.headers.push_back("Content-type: " + mime_type);
    // The files are the web root's to frame or not; the error pages are the server's.
    if (response.status != 200) ForbidFraming(response.headers);
    return response;
}

}  // namespace http
