// The reader's HTML of stored messages, kept for the next page that shows them: a page renders
// twenty messages, and the same ones again each time it is asked for.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mail/mail_locale.h"
#include "pages/html.h"

namespace pages {

// What the reader shows of one message, apart from what names its place on the page.
struct RenderedMessage {
    Html short_header;  // the From, To, Subject and Date lines
    Html raw_header;
    Html body;  // the body and the attachment list
};

// A rendered message is found again only for the same file text, compared whole (so a message
// that changed in any way, at any moment, is rendered anew), the same path, mailbox and locale.
// The oldest used are dropped to stay within the bound; every thread of the server shares it.
class RenderedMessageCache {
public:
    explicit RenderedMessageCache(std::size_t most_bytes) : most_bytes_(most_bytes) {}
    RenderedMessageCache(const RenderedMessageCache&) = delete;
    RenderedMessageCache& operator=(const RenderedMessageCache&) = delete;

    // The message as rendered from source, or null when it is not kept.
    std::shared_ptr<const RenderedMessage> Find(std::string_view path, std::string_view account,
                                                const mail::MailLocale& locale, std::string_view source);
    // Keeps the message unless it alone takes more than a sixteenth of the bound.
    void Keep(std::string path, std::string account, const mail::MailLocale& locale, std::string source,
              RenderedMessage rendered);

private:
    struct Entry {
        std::string key;  // path and account
        std::shared_ptr<const mail::MailLocale> locale;
        std::string source;
        RenderedMessage rendered;
        std::size_t bytes = 0;
    };
    using Entries = std::list<std::shared_ptr<const Entry>>;

    void DropLocked(Entries::iterator entry);

    std::mutex mutex_;
    Entries entries_;                                                 // the latest used first
    std::unordered_map<std::string_view, Entries::iterator> by_key_;  // views the entries' keys
    std::shared_ptr<const mail::MailLocale> last_locale_;             // shared by the entries of one locale
    std::size_t bytes_ = 0;
    std::size_t most_bytes_;
};

}  // namespace pages
