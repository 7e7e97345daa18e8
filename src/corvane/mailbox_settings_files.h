// The files in a mailbox folder that tell Corvane how to answer and forward its mail: the
// autoreply rule AREPLY.CFG, and FORWARD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Whether a reply text holds one of Corvane's substitution tokens: its first "~" followed by one
// of B, D, G, M, N, P, R, S, T, Y.
bool ReplyTokenFlag(std::string_view reply_text);

// The rule line of a dated autoreply, with its CR LF: "4, start, end, 0000, 2400, AR.TXT" and
// ", 1" when the text holds tokens.
std::string AutoreplyRuleLine(std::string_view start, std::string_view end, std::string_view reply_text);

struct AutoreplyDates {
    std::string start;
    std::string end;
};
// The dates of the first rule line of AREPLY.CFG; empty without one.
AutoreplyDates ReadAutoreplyDates(std::string_view rule_file);

// An autoreply date: empty, or YYYYMMDD naming a day of the Gregorian calendar.
bool IsValidArDate(std::string_view date);

struct ForwardSettings {
    std::vector<std::string> addresses;
    bool delete_after = false;  // "Deliver-Also : N"
};
// Whether a forwarding address is one: name@domain, one "@", no space, control character or
// character that would end the address in a header ("()<>,;:\"[]"), and a domain of dotted
// parts that are none of them empty.
bool IsForwardingAddress(std::string_view address);

ForwardSettings ReadForwardFile(std::string_view forward_file);
// The file's lines, each with CR LF.
std::string ForwardFileText(const ForwardSettings& settings);

}  // namespace corvane
