// Reading a mailbox folder's files the way Corvane reads them.
#include "mailbox_report.h"

#include <vector>

#include "corvane/password_file.h"
#include "installation.h"
#include "text/path_component.h"
#include "text/text.h"

namespace standin {
namespace {

// A line starting with 4 is a dated rule to Corvane only when it is longer than this.
constexpr std::size_t kRuleLongerThan = 30;
// The field after the reply file's name: "1" when the text holds substitution tokens.
constexpr std::size_t kTokensField = 6;

std::string ForwardReport(std::string_view forward) {
    std::string report;
    std::optional<std::string> deliver_also;
    for (const auto& line : text::SplitLines(forward)) {
        const auto split = text::SplitAt(line, ':');
        if (!split.found) continue;
        const std::string_view key = text::TrimView(split.before);
        // Corvane matches the forwarding key in its exact case, the delivery flag in any case.
        if (key == "Forward-To") {
            report += "forward: " + text::Trim(split.after) + "\n";
        } else if (!deliver_also && text::EqualsIgnoreCase(key, "Deliver-Also")) {
            deliver_also = text::ToUpper(text::TrimView(split.after));
        }
    }
    return report + "deliver-also: " + deliver_also.value_or("Y") + "\n";
}

std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        const auto split = text::SplitAt(line, ',');
        fields.push_back(text::Trim(split.before));
        if (!split.found) return fields;
        line = split.after;
    }
}

// The fields of the first dated rule of AREPLY.CFG: "4, start, end, 0000, 2400, AR.TXT[, 1]".
std::optional<std::vector<std::string>> DatedRule(std::string_view rules) {
    for (const auto& line : text::SplitLines(rules)) {
        const std::string_view rule = text::TrimView(line);
        if (rule.starts_with('4') && rule.size() > kRuleLongerThan) return Fields(rule);
    }
    return std::nullopt;
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> ShowMailbox(const platform::Files& files, const corvane::CorvaneSettings& settings,
                                       std::string_view name) {
    const std::string folder_name = corvane::MailboxFolderName(settings, name);
    if (settings.MailboxRoot.empty() || !text::IsOnePathComponent(folder_name)) return std::nullopt;
    // The files layer finds a name that does not exist exactly without regard to case.
    const std::string folder = InFolder(settings.MailboxRoot, folder_name);
    if (!files.FolderExists(folder)) return std::nullopt;
    const auto read = [&](std::string_view file) -> std::optional<std::string> {
        platform::Result<std::string> contents = files.ReadFile(InFolder(folder, file));
        if (!contents.ok()) return std::nullopt;
        return std::move(contents).Value();
    };

    std::string report;
    if (const auto forward = read("FORWARD")) report += ForwardReport(*forward);

    const auto rules = read("AREPLY.CFG");
    const auto dated_text = read("AR.TXT");
    const auto rule = rules && dated_text ? DatedRule(*rules) : std::nullopt;
    const auto until_cancelled_text = read("AREPLY.CV");
    std::optional<std::string> reply_text;
    if (rule && rule->size() >= 3) {
        const bool tokens = rule->size() > kTokensField && (*rule)[kTokensField] == "1";
        report += "autoreply: dated " + (*rule)[1] + " " + (*rule)[2] + (tokens ? " tokens" : "") + "\n";
        reply_text = dated_text;
    } else if (until_cancelled_text) {
        report += "autoreply: until cancelled\n";
        reply_text = until_cancelled_text;
    } else {
        report += "autoreply: off\n";
        reply_text = read("AREPLY");
    }
    if (reply_text) report += "reply-text: " + Escaped(*reply_text) + "\n";

    if (const auto never_reply = read("AREPLY.KFS")) {
        for (std::string_view rest = *never_reply; !rest.empty();) {
            const auto split = text::SplitAt(rest, '\n');
            std::string_view line = split.before;
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (!line.empty()) report += "never-reply: " + std::string(line) + "\n";
            rest = split.after;
        }
    }
    report += std::string("imap-lock: ") +
              (files.FileExists(InFolder(folder, "mailboxp.lck")) ? "yes" : "no") + "\n";
    return report;
}

}  // namespace standin
