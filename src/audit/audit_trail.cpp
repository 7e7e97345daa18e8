// The audit trail file.
#include "audit/audit_trail.h"

#include <algorithm>

namespace audit {

bool AuditTrail::Record(const AuditActor& actor, std::string_view mailbox, std::string_view change,
                        std::string* error) const {
    const AuditEntry entry{AuditTime(clock_.Now()), std::string(actor.peer), std::string(actor.user),
                           std::string(mailbox), std::string(change)};
    const std::string line = AuditLine(entry);
    const std::lock_guard lock(appending_);
    const platform::Result<void> appended = files_.AppendToFile(path_, line);
    if (!appended.ok() && error) *error = platform::Describe(appended.Error());
    return appended.ok();
}

std::vector<AuditEntry> AuditTrail::Newest(std::size_t count,
                                           const std::function<bool(const AuditEntry&)>& keep) const {
    std::vector<AuditEntry> entries;
    if (count == 0) return entries;
    const platform::FileInfo info = files_.Stat(path_);
    if (!info.exists || info.is_folder) return entries;
    const std::uint64_t stop = info.size > kMaxScanBytes ? info.size - kMaxScanBytes : 0;
    std::uint64_t end = info.size;
    // The bytes from end up to the line end of the oldest line not yet taken, whose start lies
    // further back; always empty or ending in a line end.
    std::string rest;
    bool found_end = false;  // the file's last bytes may be a line still being written, left out
    const auto take = [&](std::string_view line) {
        if (const auto entry = ParseAuditLine(line); entry && (!keep || keep(*entry)))
            entries.push_back(*entry);
        return entries.size() >= count;
    };
    while (end > stop) {
        const std::uint64_t start = end - std::min<std::uint64_t>(kPieceBytes, end - stop);
        platform::Result<platform::FilePiece> piece = files_.ReadFileRange(path_, start, end - start);
        if (!piece.ok() || piece.Value().bytes.size() != end - start) break;
        std::string text = std::move(piece.Value().bytes);
        end = start;
        if (!found_end) {
            const auto last = text.rfind('\n');
            if (last == std::string::npos) continue;
            text.resize(last + 1);
            found_end = true;
        }
        text += rest;
        // Lines from the newest back, each ended by the line end at position - 1.
        std::size_t position = text.size();
        while (position >= 2) {
            const auto before = text.rfind('\n', position - 2);
            if (before == std::string::npos) break;
            if (take(std::string_view(text).substr(before + 1, position - before - 2))) return entries;
            position = before + 1;
        }
        rest = text.substr(0, position);
        // Longer than any line written: no entry, and not carried on without bound.
        if (rest.size() > kMaxChangeBytes * 4 + kMaxFieldBytes * 16) rest.clear();
    }
    // The file's first line has no line end before it.
    if (end == 0 && rest.size() > 1) take(std::string_view(rest).substr(0, rest.size() - 1));
    return entries;
}

}  // namespace audit
