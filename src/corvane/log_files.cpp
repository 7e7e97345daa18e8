// Corvane names its log files by period; the Holdgate log carries one event per line, a code in
// column 1 and a stamp YYYYMMDD HHMMSS in columns 3 to 17.
#include "corvane/log_files.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corvane/log_file_names.h"
#include "text/named_error.h"
#include "text/text.h"

namespace corvane {
namespace {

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

    // The days, leaving nothing behind: the caller's summary then holds the only copy.
    TTransRecArray TakeRecords() {
        index_.clear();
        return std::move(records_);
    }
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

HoldgateShare Share(std::int64_t part, std::int64_t base) {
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

void SetShares(HoldgateFigures& f) {
    f.allowed_share = Share(f.allowed, f.handled);
    f.handled_share = Share(f.handled, f.total);
    f.refused_share = f.allowed_share ? HoldgateShare(100 - *f.allowed_share) : std::nullopt;
    f.unlocked_share = Share(f.unlocked, f.refused);
    f.ok_list_share = Share(f.ok_list, f.allowed);
    f.whitelisted_share = Share(f.whitelisted, f.allowed);
}

HoldgateFigures FiguresOf(const TTransRec& r) {
    HoldgateFigures f;
    f.total = r.CountTotal;
    f.handled = r.CountN + r.CountO + r.CountU + r.CountW;
    f.refused = r.CountN;
    f.allowed = r.CountO + r.CountU + r.CountW;
    f.unlocked = r.CountU - r.CountL;
    f.ok_list = r.CountO;
    f.whitelisted = r.CountW + r.CountL;
    SetShares(f);
    return f;
}

void AddCounts(HoldgateFigures& sum, const HoldgateFigures& f) {
    sum.total += f.total;
    sum.handled += f.handled;
    sum.refused += f.refused;
    sum.allowed += f.allowed;
    sum.unlocked += f.unlocked;
    sum.ok_list += f.ok_list;
    sum.whitelisted += f.whitelisted;
}

}  // namespace

LogFileChoice FindLogFile(CorvaneContext& context, const CorvaneSettings& settings,
                          std::string_view module_key) {
    const platform::LocalTime today = context.machine.clock.Now();
    LogFileChoice choice;
    choice.name = LogFileNameFor(settings, module_key, 0, today);
    if (choice.name.empty()) return choice;
    if (!context.machine.files.FileExists(choice.name)) {
        LogMessage(context, "Logfile not found, looking for previous (" + choice.name + ")", false);
        choice.name = LogFileNameFor(settings, module_key, 1, today);
        if (!context.machine.files.FileExists(choice.name)) {
            choice.result = LogFileSearch::kNotFound;
            return choice;
        }
    }
    LogMessage(context, "Getting logfile " + choice.name, false);
    choice.result = LogFileSearch::kFound;
    return choice;
}

bool HasLogFile(const CorvaneContext& context, const CorvaneSettings& settings, std::string_view module_key) {
    const platform::LocalTime today = context.machine.clock.Now();
    for (const int periods_back : {0, 1}) {
        const std::string name = LogFileNameFor(settings, module_key, periods_back, today);
        if (name.empty()) return false;
        if (context.machine.files.FileExists(name)) return true;
    }
    return false;
}

LogTail ReadLogTail(const CorvaneContext& context, std::string_view file_name, int log_cut) {
    LogTail tail;
    if (file_name.empty()) {
        tail.text = "File name error for logfile";
        return tail;
    }
    // A negative LogCut from http.ini reads nothing rather than an impossible amount.
    const std::uint64_t cut = log_cut > 0 ? static_cast<std::uint64_t>(log_cut) : 0;
    platform::Result<platform::FilePiece> read = context.machine.files.ReadFileTail(file_name, cut);
    if (!read.ok()) {
        tail.text = "No log entries found";
        return tail;
    }
    std::string bytes = std::move(read.Value().bytes);
    tail.truncated = read.Value().file_size > cut;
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

HoldgateSummary LogSummary(const platform::Files& files, std::string_view file_name) {
    HoldgateDays days;
    LineHeads heads(days);
    const platform::Result<void> read =
        files.ReadFileInPieces(file_name, [&](std::string_view piece) { heads.Feed(piece); });
    if (!read.ok()) {
        throw text::FileOpenError(read.Failed(platform::ErrorKind::kNotFound)
                                      ? "Cannot open file \"" + std::string(file_name) +
                                            "\". The file does not exist."
                                      : platform::Describe(read.Error()));
    }
    heads.Finish();

    HoldgateSummary summary;
    summary.start_stamp = days.start_stamp();
    summary.end_stamp = days.end_stamp();
    TTransRecArray records = days.TakeRecords();
    summary.days.reserve(records.size());
    for (auto& record : records) {
        summary.days.push_back({std::move(record.DateKey), FiguresOf(record)});
        AddCounts(summary.totals, summary.days.back().figures);
    }
    // The totals' shares are those of the sums, not an average of the days' shares.
    SetShares(summary.totals);
    return summary;
}

}  // namespace corvane
