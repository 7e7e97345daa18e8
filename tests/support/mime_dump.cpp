// Prints how the parser sees a stored message: one JSON object per part, in walk order, for the
// oracle test that compares it with an independent parser. Bytes of 0x80 and above are written as
// \u00XX, so each code point stands for one byte of the system charset.
#include <cstdio>
#include <string>
#include <string_view>

#include "mail/mime_message.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

std::string Json(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* KindName(mail::MediaKind kind) {
    switch (kind) {
        case mail::MediaKind::pkText:
            return "text";
        case mail::MediaKind::pkMultipart:
            return "multipart";
        case mail::MediaKind::pkMessage:
            return "message";
        case mail::MediaKind::pkBinary:
            return "binary";
    }
    return "";
}

void Dump(const mail::TMimePart& part, int depth, int& number) {
    std::printf(
        "{\"part\": %d, \"depth\": %d, \"kind\": \"%s\", \"type\": %s, \"subtype\": %s, \"charset\": %s, "
        "\"encoding\": %s, \"disposition\": %s, \"filename\": %s, \"children\": %zu}\n",
        number++, depth, KindName(part.PrimaryKind), Json(part.PrimaryType).c_str(),
        Json(part.SubType).c_str(), Json(part.CharsetName).c_str(), Json(part.TransferEncoding).c_str(),
        Json(part.Disposition).c_str(), Json(part.FileName).c_str(), part.ChildCount());
    for (const auto& child : part.Children)
        Dump(*child, depth + 1, number);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mime-dump FILE\n");
        return 2;
    }
    const platform::Files files;
    platform::Result<std::string> read = files.ReadFile(argv[1]);
    if (!read.ok()) {
        std::fprintf(stderr, "mime-dump: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string contents = std::move(read).Value();
    const platform::SystemClock clock;
    const mail::MailLocale locale = mail::SystemMailLocale(clock);
    mail::TMimeMess message(locale);
    message.SetSource(std::move(contents));
    message.Parse();
    int number = 0;
    Dump(message.RootPart, 0, number);
    return 0;
}
