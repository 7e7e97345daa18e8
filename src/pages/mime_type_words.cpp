// Types in words.
#include "pages/mime_type_words.h"

#include "text/text.h"

namespace pages {
namespace {

struct TypeWords {
    std::string_view type;  // lower case
    std::string_view words;
};
constexpr TypeWords kTypeWords[] = {
    {"text/plain", "Text"},
    {"text/html", "HTML text"},
    {"text/calendar", "Calendar entry"},
    {"text/csv", "Table (CSV)"},
    {"application/pdf", "PDF document"},
    {"application/zip", "ZIP archive"},
    {"application/x-zip-compressed", "ZIP archive"},
    {"application/msword", "Word document"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Word document"},
    {"application/vnd.ms-excel", "Excel workbook"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "Excel workbook"},
    {"application/octet-stream", "File"},
    {"message/rfc822", "Message"},
    {"message/delivery-status", "Delivery report"},
    {"image/jpeg", "JPEG image"},
    {"image/png", "PNG image"},
    {"image/gif", "GIF image"},
};

struct KindWords {
    std::string_view kind;  // the primary type, lower case
    std::string_view words;
};
constexpr KindWords kKindWords[] = {
    {"image", "Image"}, {"audio", "Sound"}, {"video", "Video"}, {"text", "Text"}, {"message", "Message"},
};

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

std::string MimeTypeInWords(std::string_view type) {
    const std::string lower = LowerAscii(text::Trim(text::SplitAt(type, ';').before));
    for (const TypeWords& known : kTypeWords) {
        if (known.type == lower) return std::string(known.words);
    }
    const std::string_view kind = text::SplitAt(lower, '/').before;
    for (const KindWords& known : kKindWords) {
        if (known.kind == kind) return std::string(known.words) + " (" + lower + ")";
    }
    return lower.empty() ? std::string("File") : lower;
}

}  // namespace pages
