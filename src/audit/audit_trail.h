// The audit trail file: every change the server makes, and every read of a mailbox by someone
// other than its owner, as one appended line; and its newest entries for a page.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "audit/audit_entry.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace audit {

// Who made the change, as the request gave it.
struct AuditActor {
    std::string_view peer;
    std::string_view user;
};

class AuditTrail {
public:
    // path: the trail's file; the services outlive the trail.
    AuditTrail(const platform::Files& files, const platform::Clock& clock, std::string path)
        : files_(files), clock_(clock), path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Appends one line stamped with the clock's time; false, with error set, when it cannot.
    bool Record(const AuditActor& actor, std::string_view mailbox, std::string_view change,
                std::string* error = nullptr) const;

    // At most count entries that keep accepts (all when it is empty), newest first. The file is
    // read from its end in pieces and no further back than kMaxScanBytes, whatever its size.
    std::vector<AuditEntry> Newest(std::size_t count,
                                   const std::function<bool(const AuditEntry&)>& keep = {}) const;

    static constexpr std::size_t kPieceBytes = 16 * 1024;
    static constexpr std::uint64_t kMaxScanBytes = std::uint64_t{1} << 20;

private:
    const platform::Files& files_;
    const platform::Clock& clock_;
    std::string path_;
    // The system's append keeps lines whole on POSIX; under Wine appends of threads at once were
    // seen to overwrite each other, so this server's own lines never rely on it.
    mutable std::mutex appending_;
};

}  // namespace audit
