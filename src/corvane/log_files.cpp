// Corvane names its log files by period; the Holdgate log carries one event per line, a code in
// column 1 and a stamp YYYYMMDD HHMMSS in columns 3 to 17.
#include "corvane/log_files.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "corvane/log_file_names.h"
#include "text/html.h"
#include "text/named_error.h"
#include "text/text.h"

namespace corvane {
namespace {

// Inserts c before the position-th character (counted from 1) when the text has that character,
// so a short or empty stamp stays short instead of growing stray separators.
void InsertBefore(std::string& s, std::size_t position, char c) {
    if (position >= 1 && position <= s.size()) s.insert(position - 1, 1, c);
}

// YYYYMMDD HHMMSS as YYYY-MM-DD HH:MM:SS.
std::string FormatStamp(std::string stamp) {
    InsertBefore(stamp, 14, ':');
    InsertBefore(stamp, 12, ':');
    InsertBefore(stamp, 7, '-');
    InsertBefore(stamp, 5, '-');
    return stamp;
}

// YYYYMMDD as YYYY-MM-DD.
std::string FormatDateKey(std::string key) {
    InsertBefore(key, 7, '-');
    InsertBefore(key, 5, '-');
    return key;
}

// The text of a single-quoted script string inside an HTML attribute: the browser decodes
// character references in the attribute before the script runs, so "&" must not reach it either.
std::string ScriptStringText(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += "\\'";
                break;
            case '&':
                out += "\\x26";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Columns 1 to 17 are all the summary reads of a line.
constexpr std::size_t kLineHead = 17;
constexpr std::size_t kMaxDays = 32767;

// Counters are 64-bit so that no log, however long, can overflow them.
struct TTransRec {
    std::string DateKey;
    std::int64_t CountTotal = 0;
    std::int64_t CountN = 0;
    std::int64_t CountO = 0;
    std::int64_t CountU = 0;
    std::int64_t CountW = 0;
    std::int64_t CountL = 0;
};
using TTransRecArray = std::vector<TTransRec>;

class HoldgateDays {
public:
    void AddLine(std::string_view head) {
        if (lines_ == 0) start_stamp_ = head.substr(std::min<std::size_t>(2, head.size()), 15);
        last_head_.assign(head);
        ++lines_;
        AddTransaction(head.front(), head.substr(std::min<std::size_t>(2, head.size()), 8));
    }

    const TTransRecArray& records() const { return records_; }
    const std::string& start_stamp() const { return start_stamp_; }
    // A one-line log has no end of its own; it ends where it starts.
    std::string end_stamp() const {
        if (lines_ < 2) return start_stamp_;
        return last_head_.substr(std::min<std::size_t>(2, last_head_.size()), 15);
    }

private:
    void AddTransaction(char code, std::string_view key) {
        // Lines of one day follow each other, so the day of the previous line is tried first.
        if (last_ >= records_.size() || records_[last_].DateKey != key) {
            const auto found = index_.find(std::string(key));
            if (found != index_.end()) {
                last_ = found->second;
            } else {
                // Beyond the greatest number of days, lines of further days are counted nowhere;
                // the days already held keep counting.
                if (records_.size() >= kMaxDays) return;
                last_ = records_.size();
                records_.push_back(TTransRec{std::string(key)});
                index_.emplace(std::string(key), last_);
            }
        }
        TTransRec& record = records_[last_];
        switch (code) {
            case '_':
                ++record.CountTotal;
                break;
            case 'N':
                ++record.CountN;
                break;
            case 'O':
                ++record.CountO;
                break;
            case 'U':
                ++record.CountU;
                break;
            case 'W':
                ++record.CountW;
                break;
            case 'L':
                ++record.CountL;
                break;
            default:
                break;
        }
    }

    TTransRecArray records_;
    std::unordered_map<std::string, std::size_t> index_;
    std::size_t last_ = 0;
    std::uint64_t lines_ = 0;
    std::string start_stamp_;
    std::string last_head_;
};

// Cuts the file's pieces into lines at CR LF, CR or LF and hands on the first columns of each
// line that is not empty. Empty lines carry no code, so they count nowhere and set no stamp.
class LineHeads {
public:
    explicit LineHeads(HoldgateDays& days) : days_(days) {}

    void Feed(std::string_view piece) {
        const char* p = piece.data();
        const char* const end = p + piece.size();
        const char* next_cr = Find(p, end, '\r');
        const char* next_lf = Find(p, end, '\n');
        while (p < end) {
            const char* const stop = std::min(next_cr, next_lf);
            if (head_.size() < kLineHead)
                head_.append(
                    p, std::min<std::size_t>(kLineHead - head_.size(), static_cast<std::size_t>(stop - p)));
            if (stop == end) return;
            EndLine();
            p = stop + 1;
            if (next_cr < p) next_cr = Find(p, end, '\r');
            if (next_lf < p) next_lf = Find(p, end, '\n');
        }
    }

    void Finish() { EndLine(); }

private:
    static const char* Find(const char* from, const char* end, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    }

    void EndLine() {
        if (head_.empty()) return;
        days_.AddLine(head_);
        head_.clear();
    }

    HoldgateDays& days_;
    std::string head_;
};

// A whole percentage of part in base, an exact half going to the even neighbour; none when the
// base is 0.
std::optional<std::int64_t> Share(std::int64_t part, std::int64_t base) {
    if (base == 0) return std::nullopt;
    const std::int64_t scaled = part * 100;
    const bool negative = (scaled < 0) != (base < 0);
    const std::uint64_t numerator =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    const std::uint64_t denominator =
        base < 0 ? 0 - static_cast<std::uint64_t>(base) : static_cast<std::uint64_t>(base);
    std::uint64_t quotient = numerator / denominator;
    const std::uint64_t twice_remainder = 2 * (numerator % denominator);
    if (twice_remainder > denominator || (twice_remainder == denominator && quotient % 2 == 1)) ++quotient;
    const auto magnitude = static_cast<std::int64_t>(quotient);
    return negative ? -magnitude : magnitude;
}

// A share without a base shows this mark in place of the number.
std::string ShareText(const std::optional<std::int64_t>& share) {
    return share ? std::to_string(*share) : "-";
}

struct Figures {
    std::int64_t total = 0;
    std::int64_t handled = 0;
    std::int64_t refused = 0;
    std::int64_t allowed = 0;
    std::int64_t unlocked = 0;
    std::int64_t ok_list = 0;
    std::int64_t whitelisted = 0;

    static Figures Of(const TTransRec& r) {
        return {r.CountTotal,
                r.CountN + r.CountO + r.CountU + r.CountW,
                r.CountN,
                r.CountO + r.CountU + r.CountW,
                r.CountU - r.CountL,
                r.CountO,
                r.CountW + r.CountL};
    }
    void Add(const Figures& f) {
        total += f.total;
        handled += f.handled;
        refused += f.refused;
        allowed += f.allowed;
        unlocked += f.unlocked;
        ok_list += f.ok_list;
        whitelisted += f.whitelisted;
    }
};

struct Shares {
    std::string handled;
    std::string refused;
    std::string allowed;
    std::string unlocked;
    std::string ok_list;
    std::string whitelisted;

    explicit Shares(const Figures& f) {
        const auto allowed_share = Share(f.allowed, f.handled);
        handled = ShareText(Share(f.handled, f.total));
        // The refused share is what the allowed share leaves, not a quotient of its own.
        refused = ShareText(allowed_share ? std::optional<std::int64_t>(100 - *allowed_share) : std::nullopt);
        allowed = ShareText(allowed_share);
        unlocked = ShareText(Share(f.unlocked, f.refused));
        ok_list = ShareText(Share(f.ok_list, f.allowed));
        whitelisted = ShareText(Share(f.whitelisted, f.allowed));
    }
};

std::string N(std::int64_t value) {
    return std::to_string(value);
}

std::string TitledItems(const Figures& f, const Shares& s, std::string_view line_end) {
    std::string out;
    out +=
        "<li title=\"" + s.unlocked + "% of all refused connections\">Unlocked: " + N(f.unlocked) + "</li>";
    out += line_end;
    out += "<li title=\"" + s.ok_list + "% of all allowed connections\">Already on OK list: " + N(f.ok_list) +
           "</li>";
    out += line_end;
    out += "<li title=\"" + s.whitelisted +
           "% of all allowed connections\">Whitelisted: " + N(f.whitelisted) + "</li>";
    out += line_end;
    return out;
}

void AppendDayBlock(std::string& out, const std::string& key, const Figures& f) {
    const Shares s(f);
    const std::string k = text::HtmlEscape(key);
    out += "<DIV id=\"" + k + "\">\r\n";
    out += "<a href=\"#" + k +
           "\" Title=\"Show/hide details\" onClick=\"javascript: hdr=document.getElementById('f" +
           text::HtmlEscape(ScriptStringText(key)) +
           "'); if(hdr.style.display=='block') {hdr.style.display='none';} else "
           "hdr.style.display='block';return false;\">" +
           text::HtmlEscape(FormatDateKey(key)) + "</a></DIV>\r\n";
    out += "<DIV id=\"f" + k + "\" style=\"display:none; background:whitesmoke\"><ul>";
    out += "<li>Total connections: " + N(f.total) + "\r\n";
    out += "<li>Handled by Holdgate: " + N(f.handled) + " (" + s.handled + "%)</li><ul>";
    out += "<li>Refused: " + N(f.refused) + " (" + s.refused + "%)</li>";
    out += "<li>Allowed: " + N(f.allowed) + " (" + s.allowed + "%)</li><ul>";
    out += TitledItems(f, s, "");
    out += "</ul></ul></ul></DIV>\r\n";
}

void AppendTotals(std::string& out, const Figures& f) {
    const Shares s(f);
    out += "<h3>TOTALS</H3>\r\n<ul>\r\n";
    out += "<li>Total connections: " + N(f.total) + "</li>\r\n";
    out += "<li>Handled by Holdgate: " + N(f.handled) + " (" + s.handled + "%)</li><ul>";
    out += "<li>Refused: " + N(f.refused) + " (" + s.refused + "%)</li>";
    out += "<li>Allowed: " + N(f.allowed) + " (" + s.allowed + "%)</li><ul>\r\n";
    out += TitledItems(f, s, "\r\n");
    out += "</ul></ul></ul>";
}

}  // namespace

LogFileChoice FindLogFile(CorvaneContext& context, const CorvaneSettings& settings,
                          std::string_view module_key) {
    const platform::LocalTime today = context.clock.Now();
    LogFileChoice choice;
    choice.name = LogFileNameFor(settings, module_key, 0, today);
    if (choice.name.empty()) return choice;
    if (!context.files.FileExists(choice.name)) {
        LogMessage(context, "Logfile not found, looking for previous (" + choice.name + ")", false);
        choice.name = LogFileNameFor(settings, module_key, 1, today);
        if (!context.files.FileExists(choice.name)) {
            choice.result = LogFileSearch::kNotFound;
            return choice;
        }
    }
    LogMessage(context, "Getting logfile " + choice.name, false);
    choice.result = LogFileSearch::kFound;
    return choice;
}

LogTail ReadLogTail(const CorvaneContext& context, std::string_view file_name) {
    LogTail tail;
    if (file_name.empty()) {
        tail.text = "File name error for logfile";
        return tail;
    }
    // A negative LogCut from http.ini reads nothing rather than an impossible amount.
    const std::uint64_t cut = context.LogCut > 0 ? static_cast<std::uint64_t>(context.LogCut) : 0;
    std::string bytes;
    std::uint64_t file_size = 0;
    if (context.files.ReadFileTail(file_name, cut, bytes, file_size) != platform::ReadStatus::kOk) {
        tail.text = "No log entries found";
        return tail;
    }
    tail.truncated = file_size > cut;
    const auto nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);

    std::vector<std::string> lines = text::SplitLines(bytes);
    if (tail.truncated && !lines.empty()) lines.erase(lines.begin());
    std::size_t length = 0;
    for (const auto& line : lines)
        length += line.size() + 2;
    tail.text.reserve(length);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        tail.text.append(*line).append("\r\n");
    return tail;
}

std::string LogSummary(const platform::Files& files, std::string_view file_name) {
    HoldgateDays days;
    LineHeads heads(days);
    std::string error;
    const platform::ReadStatus status = files.ReadFileInPieces(
        file_name, [&](std::string_view piece) { heads.Feed(piece); }, &error);
    if (status != platform::ReadStatus::kOk) {
        if (error.empty())
            error = "Cannot open file \"" + std::string(file_name) + "\". The file does not exist.";
        throw text::FileOpenError(error);
    }
    heads.Finish();

    std::string html = "<H2>Log summary</H2><H4>From " + text::HtmlEscape(FormatStamp(days.start_stamp())) +
                       " to " + text::HtmlEscape(FormatStamp(days.end_stamp())) + "</H4>";
    Figures totals;
    for (const auto& record : days.records()) {
        const Figures day = Figures::Of(record);
        AppendDayBlock(html, record.DateKey, day);
        totals.Add(day);
    }
    AppendTotals(html, totals);
    return html;
}

}  // namespace corvane
