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

std::shared_ptr<const RenderedMessage> RenderedMessageCache::Find(std::string_view path,
                                                                  std::string_view account,
                                                                  const mail::MailLocale& locale,
                                                                  std::string_view source) {
    std::shared_ptr<const Entry> entry;
    {
        const std::lock_guard lock(mutex_);
        const auto found = by_key_.find(KeyOf(path, account));
        if (found == by_key_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        entry = *found->second;
    }
    if (entry->source != source || *entry->locale != locale) return nullptr;
    return {entry, &entry->rendered};
}

void RenderedMessageCache::Keep(std::string path, std::string account, const mail::MailLocale& locale,
                                std::string source, RenderedMessage rendered) {
    auto entry = std::make_shared<Entry>();
    entry->key = KeyOf(path, account);
    entry->bytes = BytesOf(entry->key, source, rendered);
    if (entry->bytes > most_bytes_ / 16) return;
    entry->source = std::move(source);
    entry->rendered = std::move(rendered);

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
