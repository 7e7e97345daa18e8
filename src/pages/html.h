// The pages' HTML: fixed texts go in as they stand, every value goes in escaped.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "text/html.h"

namespace pages {

// A fixed text of the pages, HTML as it stands. Only a string literal makes one, and the
// compiler checks that, so nothing read at run time passes for markup.
class Markup {
public:
    template <std::size_t N>
    consteval Markup(const char (&html)[N]) : html_(html) {}

    constexpr std::string_view view() const { return html_; }

private:
    std::string_view html_;
};

// A value already in the charset the page is sent in (a message's text, which the reader decodes
// for the page): escaped like any value, and never converted again. Every other value is text of
// Corvane's files, in the system's charset.
struct PageCharsetText {
    std::string_view text;
};

// A character by its code point, as a character reference, which shows in a page of any charset.
struct CharacterReference {
    char32_t code_point;
};

// HTML being built: `<<` appends a Markup or another Html as it stands, any string escaped, and a
// number in digits.
class Html {
public:
    Html() = default;
    explicit Html(Markup fixed) : html_(fixed.view()) {}

    // HTML the pages did not build, taken as it stands: the web root's fragments, which are HTML
    // the installation's administrator wrote. Nothing else is.
    static Html Trusted(std::string html);

    Html& operator<<(Markup fixed) {
        html_.append(fixed.view());
        return *this;
    }
    Html& operator<<(const Html& built);
    Html& operator<<(PageCharsetText value);
    Html& operator<<(CharacterReference character);
    // A char array is a literal for Markup, so a buffer filled at run time does not compile.
    template <typename Value>
    requires std::convertible_to<const Value&, std::string_view> &&(!std::is_array_v<Value>)Html& operator<<(
        const Value& value) {
        text::AppendHtmlEscaped(html_, value);
        return *this;
    }
    // A char is a letter, not a number, and a bool neither.
    template <std::integral Number>
    requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) Html& operator<<(Number number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        html_.append(digits, end);
        return *this;
    }

    std::size_t size() const { return html_.size(); }
    bool empty() const { return html_.empty(); }
    void reserve(std::size_t size) { html_.reserve(size); }

    // The HTML as built, each piece in its own charset: the system's, or the page's for the
    // PageCharsetText values.
    const std::string& str() const& { return html_; }
    std::string str() && { return std::move(html_); }

    // The HTML wholly in the page's charset: every piece but the PageCharsetText values passed
    // through to_page_charset.
    std::string InPageCharset(const std::function<std::string(std::string_view)>& to_page_charset) const;

private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };
    void MarkInPageCharset(std::size_t begin, std::size_t end);

    std::string html_;
    std::vector<Span> in_page_charset_;  // ascending, apart from one another
};

}  // namespace pages
