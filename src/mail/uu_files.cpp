// Uuencoded files in a text.
#include "mail/uu_files.h"

#include "mail/transfer_codecs.h"
#include "text/text.h"

namespace mail {
namespace {

struct Line {
    std::string_view text;  // without its line end
    std::size_t next = 0;   // where the line after it starts
};

Line LineAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    return {text.substr(at, end - at), next};
}

// The name of "begin <mode> <name>", empty when the line is no begin line.
std::string BeginLineName(std::string_view line) {
    if (!line.starts_with("begin ")) return {};
    std::string_view rest = line.substr(6);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '7')
        ++digits;
    if (digits < 3 || digits > 4 || digits >= rest.size() || rest[digits] != ' ') return {};
    std::string name(text::TrimView(rest.substr(digits + 1)));
    // Only a name: never a folder of the sender's machine.
    const std::size_t separator = name.find_last_of("/\\:");
    if (separator != std::string::npos) name.erase(0, separator + 1);
    return name;
}

template <typename EachLine>
void ForEachEncodedLine(std::string_view text, const UuFile& file, EachLine each_line) {
    std::size_t at = LineAt(text, file.begin).next;
    while (at < file.end) {
        const Line line = LineAt(text, at);
        if (text::TrimRightView(line.text) == "end") break;
        each_line(line.text);
        at = line.next;
    }
}

}  // namespace

std::vector<UuFile> FindUuFiles(std::string_view text) {
    std::vector<UuFile> files;
    std::size_t at = 0;
    while (at < text.size() && files.size() < kMaxUuFilesPerText) {
        const Line line = LineAt(text, at);
        std::string name = line.text.starts_with("begin ") ? BeginLineName(line.text) : std::string();
        if (name.empty()) {
            at = line.next;
            continue;
        }
        std::size_t end = line.next;
        bool ended = false;
        while (end < text.size() && !ended) {
            const Line encoded = LineAt(text, end);
            ended = text::TrimRightView(encoded.text) == "end";
            end = encoded.next;
        }
        if (!ended) break;
        UuFile& file = files.emplace_back(UuFile{std::move(name), 0, at, end});
        ForEachEncodedLine(text, file,
                           [&file](std::string_view encoded) { file.size += DecodeUULine(encoded).size(); });
        at = end;
    }
    return files;
}

std::string DecodeUuFile(std::string_view text, const UuFile& file) {
    std::string decoded;
    decoded.reserve(file.size);
    ForEachEncodedLine(text, file,
                       [&decoded](std::string_view encoded) { decoded += DecodeUULine(encoded); });
    return decoded;
}

std::string WithoutUuFiles(std::string_view text, const std::vector<UuFile>& files) {
    std::string kept;
    std::size_t at = 0;
    for (const UuFile& file : files) {
        kept.append(text.substr(at, file.begin - at)).append("[Attachment: " + file.name + "]\r\n");
        at = file.end;
    }
    kept.append(text.substr(at));
    return kept;
}

}  // namespace mail
