// The reader's HTML of stored messages, kept for the next page that shows them: a page renders
// twenty messages, and the same ones again each time it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mail/mail_locale.h"
#include "pages/html.h"
#include "platform/files.h"

namespace pages {

// What the reader shows of one message, apart from what names its place on the page.
struct RenderedMessage {
    Html short_header;  // the From, To, Subject and Date lines
    Html raw_header;
    Html body;  // the body and the attachment list
};

// A rendered message is found again for the same path, mailbox and locale, and the same file: the
// file's stamp from the folder listing (size, modification and change times to the nanosecond, inode)
// is trusted alone when the file was last changed well before the cache read it. A file changed about
// the moment it was read ("racily clean") could be written again within the same clock tick, with
// the same stamp; so its entry is found only for the same text, compared whole, until a read well
// after its last change finds the same text again. Where the system gives no stamp, every entry is
// found by its text. The oldest used are dropped to stay within the bound; every thread of the
// server shares it.
class RenderedMessageCache {
public:
    // Nanoseconds since 1970 UTC, the clock the file system stamps its files with.
    using WallClock = std::function<std::int64_t()>;
    explicit RenderedMessageCache(std::size_t most_bytes, WallClock now = platform::WallClockNs);
    RenderedMessageCache(const RenderedMessageCache&) = delete;
    RenderedMessageCache& operator=(const RenderedMessageCache&) = delete;

    // The message as rendered from the file of this stamp, without reading it, or null: then the
    // caller reads the file and asks Find with its text.
    std::shared_ptr<const RenderedMessage> FindByStamp(std::string_view path, std::string_view account,
                                                       const mail::MailLocale& locale,
                                                       const platform::FileStamp& stamp);
    // The message as rendered from source when the file had this stamp, or null when it is not kept.
    std::shared_ptr<const RenderedMessage> Find(std::string_view path, std::string_view account,
                                                const mail::MailLocale& locale, std::string_view source,
                                                const platform::FileStamp& stamp = {});
    // Keeps the message, read from the file of this stamp just now, unless it alone takes more than a
    // sixteenth of the bound.
    void Keep(std::string path, std::string account, const mail::MailLocale& locale, std::string source,
              RenderedMessage rendered, const platform::FileStamp& stamp = {});

private:
    struct Entry {
        std::string key;  // path and account
        std::shared_ptr<const mail::MailLocale> locale;
        platform::FileStamp stamp;
        bool trusted = false;  // the stamp alone finds it
        std::string source;    // while it is not trusted
        RenderedMessage rendered;
        std::size_t bytes = 0;
    };
    using Entries = std::list<std::shared_ptr<const Entry>>;

    bool Trusted(const platform::FileStamp& stamp) const;
    std::shared_ptr<const Entry> LatestUsed(std::string_view path, std::string_view account);
    void KeepEntry(std::shared_ptr<Entry> entry, const mail::MailLocale& locale);
    void DropLocked(Entries::iterator entry);

    WallClock now_;
    std::mutex mutex_;
    Entries entries_;                                                 // the latest used first
    std::unordered_map<std::string_view, Entries::iterator> by_key_;  // views the entries' keys
    std::shared_ptr<const mail::MailLocale> last_locale_;             // shared by the entries of one locale
    std::size_t bytes_ = 0;
    std::size_t most_bytes_;
};

}  // namespace pages
