// The file server.
#include "http/file_server.h"

#include "http/mime_types.h"
#include "http/small_pages.h"
#include "text/html.h"
#include "text/text.h"

namespace http {
namespace {

std::vector<std::string_view> PathComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string ClientText(const Request& request) {
    return request.client_ip + ":" + std::to_string(request.client_port);
}

// Judged on the paths as the file layer resolves them for opening, since on POSIX a name it looked
// up without regard to case stands for the entry it found, and "WEB" beside "web" is another folder.
bool LiesInsideRoot(const platform::Files& files, std::string_view root, std::string_view file_path) {
    const auto resolved_root = files.NativePath(files.FullPathName(root));
    const auto resolved_file = files.NativePath(file_path);
    return resolved_root && resolved_file &&
           IsInsideFolder(*resolved_root, *resolved_file, platform::FileNamesIgnoreCase());
}

}  // namespace

BodySource FileSource(std::unique_ptr<platform::FileReader> reader) {
    const std::uint64_t size = reader->Size();
    // std::function must be copyable; the reader is shared by the copies, which are never used at once.
    std::shared_ptr<platform::FileReader> file = std::move(reader);
    return {size, [file](char* into, std::size_t length) { return file->Read(into, length); }, file};
}

bool IsInsideFolder(std::string_view folder, std::string_view path, bool ignore_case) {
    const auto folder_parts = PathComponents(folder);
    const auto path_parts = PathComponents(path);
    if (path_parts.size() < folder_parts.size()) return false;
    // Both paths must be of the same kind: a drive path is never inside a POSIX folder.
    const bool folder_rooted = !folder.empty() && (folder[0] == '/' || folder[0] == '\\');
    const bool path_rooted = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (folder_rooted != path_rooted) return false;
    for (std::size_t i = 0; i < folder_parts.size(); ++i) {
        const bool same = ignore_case ? text::EqualsIgnoreCase(folder_parts[i], path_parts[i])
                                      : folder_parts[i] == path_parts[i];
        if (!same) return false;
    }
    return true;
}

Response ServeFile(const Request& request, std::string_view method, const FileServerSite& site) {
    Response response;
    std::string mime_type = "Text/Html";
    const std::string_view path = request.path;

    std::string file_path = site.files.FullPathName(std::string(site.root) + std::string(path));
    platform::FileInfo info = site.files.Stat(file_path);
    if (info.exists && info.is_folder) {
        const std::string index = site.files.FullPathName(file_path + "/index.html");
        const platform::FileInfo index_info = site.files.Stat(index);
        if (index_info.exists && !index_info.is_folder) {
            file_path = index;
            info = index_info;
        }
    }

    if (info.exists && !info.is_folder) {
        if (LiesInsideRoot(site.files, site.root, file_path)) {
            mime_type = MimeTypeOf(file_path);
            // A HEAD request gets the head a GET would get; the worker leaves the body out.
            std::string error;
            std::unique_ptr<platform::FileReader> reader;
            const auto status = site.files.OpenFileReader(file_path, reader, &error);
            if (status == platform::ReadStatus::kOpenFailed) throw text::FileOpenError(error);
            const std::uint64_t size = reader ? reader->Size() : 0;
            if (reader) response.source = FileSource(std::move(reader));
            if (text::EqualsIgnoreCase(method, "HEAD")) {
                site.request_log.Append("Answer to HEAD request sent");
            } else if (site.request_log.Enabled()) {
                site.request_log.Append("Serving file " + file_path + " (" + std::to_string(size) +
                                        " bytes) to " + ClientText(request));
                site.request_log.Append("  MIME type: " + mime_type);
            }
        } else {
            response.status = 403;
            response.body = AccessDeniedPage();
            if (site.request_log.Enabled()) {
                site.request_log.Append("403 - access denied. File " + file_path + " requested by " +
                                        ClientText(request));
            }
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
    return response;
}

}  // namespace http
