// The HTML charset declaration scan.
#include "mail/html_charset_scan.h"

#include "text/text.h"

namespace mail {
namespace {

constexpr std::string_view kDeclaration = "HTTP-EQUIV=CONTENT-TYPE";
constexpr std::size_t kPrefixLength = 2048;

}  // namespace

bool HtmlCharsetScan::SqueezedTail::Take(char upper) {
    if (upper == '"' || text::IsBlank(upper)) return false;
    tail.push_back(upper);
    if (tail.size() > kDeclaration.size()) tail.erase(0, 1);
    return tail == kDeclaration;
}

void HtmlCharsetScan::Append(std::string_view piece) {
    for (const char c : piece) {
        if (head_ended_ && seen_ >= kPrefixLength) return;
        const char upper = text::ToUpperAscii(c);
        const bool from_start = from_start_.Take(upper);
        if (from_start && seen_ < kPrefixLength) in_prefix_ = true;
        if (!head_ended_) {
            declared_from_start_ = declared_from_start_ || from_start;
            if (head_started_ && after_head_start_.Take(upper)) declared_after_head_start_ = true;
            last_bytes_.push_back(upper);
            if (last_bytes_.size() > 7) last_bytes_.erase(0, 1);
            const std::string_view last = last_bytes_;
            if (last == "</HEAD>") {
                // A declaration cannot end inside "</HEAD>", so the ones found so far lie before it.
                head_ended_ = true;
                head_declares_ = head_started_ ? declared_after_head_start_ : declared_from_start_;
            } else if (!head_started_ && last.ends_with("<HEAD>")) {
                head_started_ = true;
            }
        }
        ++seen_;
    }
}

}  // namespace mail
