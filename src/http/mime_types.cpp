// The MIME type table of the file server.
#include "http/mime_types.h"

#include "text/text.h"

namespace http {
namespace {

struct MimeEntry {
    std::string_view extension;
    std::string_view type;
    std::string_view subtype;
};

// Searched from the top; the first exact match wins. The case of the types is as the table has it.
// The web root's style, scripts, icons and manifest need their standard types, without which a
// browser refuses a stylesheet or a script served as octet-stream.
constexpr MimeEntry kMimeTable[] = {
    {"AU", "audio", "basic"},
    {"AVI", "video", "x-msvideo"},
    {"BMP", "image", "BMP"},
    {"DOC", "application", "MSWord"},
    {"EPS", "application", "Postscript"},
    {"GIF", "image", "GIF"},
    {"JPEG", "image", "JPEG"},
    {"JPG", "image", "JPEG"},
    {"MID", "audio", "midi"},
    {"MOV", "video", "quicktime"},
    {"MPEG", "video", "MPEG"},
    {"MPG", "video", "MPEG"},
    {"MP2", "audio", "mpeg"},
    {"MP3", "audio", "mpeg"},
    {"PDF", "application", "PDF"},
    {"PNG", "image", "PNG"},
    {"PS", "application", "Postscript"},
    {"QT", "video", "quicktime"},
    {"RA", "audio", "x-realaudio"},
    {"RTF", "application", "RTF"},
    {"SND", "audio", "basic"},
    {"TIF", "image", "TIFF"},
    {"TIFF", "image", "TIFF"},
    {"WAV", "audio", "x-wav"},
    {"WPD", "application", "Wordperfect5.1"},
    {"ZIP", "application", "ZIP"},
    {"CSS", "text", "css"},
    {"JS", "text", "javascript"},
    {"SVG", "image", "svg+xml"},
    {"ICO", "image", "x-icon"},
    {"JSON", "application", "json"},
};

}  // namespace

std::string MimeTypeOf(std::string_view file_name) {
    const auto last_separator = file_name.find_last_of("/\\:");
    const std::string_view name =
        last_separator == std::string_view::npos ? file_name : file_name.substr(last_separator + 1);
    // The extension with its dot, or the whole name when it has none; then what follows its first dot.
    const auto last_dot = name.rfind('.');
    std::string key = text::ToUpper(last_dot == std::string_view::npos ? name : name.substr(last_dot));
    const auto first_dot = key.find('.');
    if (first_dot != std::string::npos) key.erase(0, first_dot + 1);

    if (key == "HTM" || key == "HTML") return "text/html";
    for (const auto& entry : kMimeTable) {
        if (entry.extension == key) return std::string(entry.type) + "/" + std::string(entry.subtype);
    }
    return "application/octet-stream";
}

}  // namespace http
