// Autoreply and forwarding files.
#include "corvane/mailbox_settings_files.h"

#include "text/civil_date.h"
#include "text/text.h"

namespace corvane {

bool ReplyTokenFlag(std::string_view reply_text) {
    const std::size_t tilde = reply_text.find('~');
    if (tilde == std::string_view::npos || tilde + 1 >= reply_text.size()) return false;
    return std::string_view("BDGMNPRSTY").find(reply_text[tilde + 1]) != std::string_view::npos;
}

std::string AutoreplyRuleLine(std::string_view start, std::string_view end, std::string_view reply_text) {
    return "4, " + std::string(start) + ", " + std::string(end) + ", 0000, 2400, AR.TXT" +
           (ReplyTokenFlag(reply_text) ? ", 1" : "") + "\r\n";
}

AutoreplyDates ReadAutoreplyDates(std::string_view rule_file) {
    for (const auto& raw : text::SplitLines(rule_file)) {
        const std::string_view line = text::TrimView(raw);
        if (line.size() <= 30 || line.front() != '4') continue;
        std::string_view rest = text::SplitAt(line, ',').after;
        const auto start = text::SplitAt(rest, ',');
        const auto end = text::SplitAt(start.after, ',');
        return {text::CutTo(text::TrimView(start.before), 10), text::CutTo(text::TrimView(end.before), 10)};
    }
    return {};
}

bool IsForwardingAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F ||
            std::string_view("()<>,;:\\\"[]").find(c) != std::string_view::npos)
            return false;
    }
    const std::string_view domain = address.substr(at + 1);
    return !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
           domain.find("..") == std::string_view::npos;
}

bool IsValidArDate(std::string_view date) {
    if (date.empty()) return true;
    if (date.size() != 8) return false;
    for (const char c : date)
        if (c < '0' || c > '9') return false;
    const auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i)
            value = value * 10 + (date[i] - '0');
        return value;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int day = number(6, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= text::DaysInMonth(year, month);
}

ForwardSettings ReadForwardFile(std::string_view forward_file) {
    ForwardSettings settings;
    bool flag_seen = false;
    for (const auto& line : text::SplitLines(forward_file)) {
        const auto split = text::SplitAt(line, ':');
        if (text::TrimView(split.before) == "Forward-To") {
            settings.addresses.push_back(text::Trim(split.after));
        } else if (!flag_seen && text::EqualsIgnoreCase(split.before, "Deliver-Also ")) {
            flag_seen = true;
            settings.delete_after = text::TrimView(split.after) == "N";
        }
    }
    return settings;
}

std::string ForwardFileText(const ForwardSettings& settings) {
    std::string file;
    for (const auto& address : settings.addresses)
        file += "Forward-To : " + address + "\r\n";
    file += std::string("Deliver-Also : ") + (settings.delete_after ? "N" : "Y") + "\r\n";
    return file;
}

}  // namespace corvane
