// The pages' HTML: fixed texts go in as they stand, every value goes in escaped.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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
    Html& operator<<(const Html& built) {
        html_.append(built.html_);
        return *this;
    }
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

    const std::string& str() const& { return html_; }
    std::string str() && { return std::move(html_); }

private:
    std::string html_;
};

}  // namespace pages
