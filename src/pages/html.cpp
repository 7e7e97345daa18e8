// The pages' HTML builder.
#include "pages/html.h"

#include <string>

namespace pages {

Html Html::Trusted(std::string html) {
    Html trusted;
    trusted.html_ = std::move(html);
    return trusted;
}

void Html::MarkInPageCharset(std::size_t begin, std::size_t end) {
    if (begin == end) return;
    if (!in_page_charset_.empty() && in_page_charset_.back().end == begin) {
        in_page_charset_.back().end = end;
    } else {
        in_page_charset_.push_back({begin, end});
    }
}

Html& Html::operator<<(const Html& built) {
    const std::size_t offset = html_.size();
    html_.append(built.html_);
    for (const Span& span : built.in_page_charset_)
        MarkInPageCharset(offset + span.begin, offset + span.end);
    return *this;
}

Html& Html::operator<<(PageCharsetText value) {
    const std::size_t begin = html_.size();
    text::AppendHtmlEscaped(html_, value.text);
    MarkInPageCharset(begin, html_.size());
    return *this;
}

Html& Html::operator<<(CharacterReference character) {
    html_.append("&#").append(std::to_string(static_cast<unsigned long>(character.code_point))).append(";");
    return *this;
}

std::string Html::InPageCharset(const std::function<std::string(std::string_view)>& to_page_charset) const {
    std::string page;
    page.reserve(html_.size() + html_.size() / 8);
    const std::string_view all = html_;
    std::size_t converted_to = 0;
    for (const Span& span : in_page_charset_) {
        page += to_page_charset(all.substr(converted_to, span.begin - converted_to));
        page.append(all.substr(span.begin, span.end - span.begin));
        converted_to = span.end;
    }
    page += to_page_charset(all.substr(converted_to));
    return page;
}

}  // namespace pages
