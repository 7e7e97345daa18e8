// The reader's cache of rendered messages.
#include "pages/rendered_message_cache.h"

namespace pages {
namespace {

std::string KeyOf(std::string_view path, std::string_view account) {
    std::string key(path);
    key.append(1, '\0').append(account);
    return key;
}

// The memory an entry holds, near enough: its texts, and what the containers add to them.
std::size_t BytesOf(const std::string& key, const std::string& source, const RenderedMessage& rendered) {
    constexpr std::size_t kOverhead = 512;
    return kOverhead + key.size() + source.size() + rendered.short_header.size() +
           rendered.raw_header.size() + rendered.body.size();
}

}  // namespace

RenderedMessageCache::RenderedMessageCache(std::size_t most_bytes, WallClock now)
    : now_(std::move(now)), most_bytes_(most_bytes) {}

bool RenderedMessageCache::Trusted(const platform::FileStamp& stamp) const {
    return platform::StampTellsText(stamp, now_());
}

std::shared_ptr<const RenderedMessageCache::Entry> RenderedMessageCache::LatestUsed(
    std::string_view path, std::string_view account) {
    const std::lock_guard lock(mutex_);
    const auto found = by_key_.find(KeyOf(path, account));
    if (found == by_key_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return *found->second;
}

std::shared_ptr<const RenderedMessage> RenderedMessageCache::FindByStamp(std::string_view path,
                                                                         std::string_view account,
                                                                         const mail::MailLocale& locale,
                                                                         const platform::FileStamp& stamp) {
    const std::shared_ptr<const Entry> entry = LatestUsed(path, account);
    if (!entry || !entry->trusted || !stamp.Known() || entry->stamp != stamp || *entry->locale != locale)
        return nullptr;
    return {entry, &entry->rendered};
}

std::shared_ptr<const RenderedMessage> RenderedMessageCache::Find(std::string_view path,
                                                                  std::string_view account,
                                                                  const mail::MailLocale& locale,
                                                                  std::string_view source,
                                                                  const platform::FileStamp& stamp) {
    const std::shared_ptr<const Entry> entry = LatestUsed(path, account);
    if (!entry || entry->trusted || entry->stamp != stamp || entry->source != source ||
        *entry->locale != locale)
        return nullptr;
    // Read again well after its last change, and still the same text: from now on its stamp tells.
    if (Trusted(stamp)) {
        auto confirmed = std::make_shared<Entry>(*entry);
        confirmed->trusted = true;
        confirmed->source.clear();
        confirmed->bytes = BytesOf(confirmed->key, confirmed->source, confirmed->rendered);
        KeepEntry(confirmed, locale);
        return {confirmed, &confirmed->rendered};
    }
    return {entry, &entry->rendered};
}

void RenderedMessageCache::Keep(std::string path, std::string account, const mail::MailLocale& locale,
                                std::string source, RenderedMessage rendered,
                                const platform::FileStamp& stamp) {
    auto entry = std::make_shared<Entry>();
    entry->key = KeyOf(path, account);
    entry->stamp = stamp;
    entry->trusted = Trusted(stamp);
    if (!entry->trusted) entry->source = std::move(source);
    entry->rendered = std::move(rendered);
    entry->bytes = BytesOf(entry->key, entry->source, entry->rendered);
    if (entry->bytes > most_bytes_ / 16) return;
    KeepEntry(std::move(entry), locale);
}

void RenderedMessageCache::KeepEntry(std::shared_ptr<Entry> entry, const mail::MailLocale& locale) {
    const std::lock_guard lock(mutex_);
    if (!last_locale_ || *last_locale_ != locale)
        last_locale_ = std::make_shared<const mail::MailLocale>(locale);
    entry->locale = last_locale_;
    if (const auto found = by_key_.find(entry->key); found != by_key_.end()) DropLocked(found->second);
    while (!entries_.empty() && bytes_ + entry->bytes > most_bytes_)
        DropLocked(std::prev(entries_.end()));
    bytes_ += entry->bytes;
    entries_.push_front(std::move(entry));
    by_key_.emplace(entries_.front()->key, entries_.begin());
}

void RenderedMessageCache::DropLocked(Entries::iterator entry) {
    bytes_ -= (*entry)->bytes;
    by_key_.erase((*entry)->key);
    entries_.erase(entry);
}

}  // namespace pages
