// A fragment's form shown again.
#include "pages/form_refill.h"

#include <algorithm>
#include <optional>

#include "pages/unstorable_text.h"
#include "text/text.h"

namespace pages {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::size_t FindIgnoreCase(std::string_view text, std::string_view word, std::size_t from) {
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        if (text::EqualsIgnoreCase(text.substr(at, word.size()), word)) return at;
    }
    return std::string_view::npos;
}

// An input tag: where it starts and ends (after its ">"), and its name.
struct InputTag {
    std::size_t begin;
    std::size_t end;
    std::string name;
};

// The tag's attributes read as a browser reads them: a value quoted with " or ', or up to a space.
std::optional<InputTag> NextInput(std::string_view html, std::size_t from) {
    for (std::size_t at = FindIgnoreCase(html, "<input", from); at != std::string_view::npos;
         at = FindIgnoreCase(html, "<input", at + 1)) {
        const std::size_t after = at + 6;
        if (after < html.size() && !IsSpace(html[after]) && html[after] != '>' && html[after] != '/')
            continue;  // another tag whose name starts so
        InputTag tag{at, html.size(), {}};
        std::size_t i = after;
        while (i < html.size() && html[i] != '>') {
            if (IsSpace(html[i]) || html[i] == '/') {
                ++i;
                continue;
            }
            const std::size_t name_begin = i;
            while (i < html.size() && html[i] != '=' && html[i] != '>' && !IsSpace(html[i]))
                ++i;
            const std::string_view attribute = html.substr(name_begin, i - name_begin);
            std::string_view value;
            if (i < html.size() && html[i] == '=') {
                ++i;
                if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                    const char quote = html[i++];
                    const std::size_t close = html.find(quote, i);
                    const std::size_t value_end = close == std::string_view::npos ? html.size() : close;
                    value = html.substr(i, value_end - i);
                    i = value_end == html.size() ? value_end : value_end + 1;
                } else {
                    const std::size_t value_begin = i;
                    while (i < html.size() && html[i] != '>' && !IsSpace(html[i]))
                        ++i;
                    value = html.substr(value_begin, i - value_begin);
                }
            }
            if (text::EqualsIgnoreCase(attribute, "name") && tag.name.empty()) tag.name = std::string(value);
        }
        tag.end = i < html.size() ? i + 1 : html.size();
        return tag;
    }
    return std::nullopt;
}

}  // namespace

Html RefillFormFragment(const PageRequest& request, std::string_view fragment, const http::Params& params,
                        std::initializer_list<std::string_view> kept, const SaveOutcome& outcome) {
    Html page;
    std::size_t copied = 0;
    const auto copy_to = [&](std::size_t end) {
        page << Html::Trusted(std::string(fragment.substr(copied, end - copied)));
        copied = end;
    };
    if (outcome.field.empty()) {
        const std::size_t form = FindIgnoreCase(fragment, "<form", 0);
        copy_to(form == std::string_view::npos ? 0 : form);
        page << outcome.text;
    }
    for (auto tag = NextInput(fragment, copied); tag; tag = NextInput(fragment, tag->end)) {
        const bool keeps = outcome.refused && std::find(kept.begin(), kept.end(), tag->name) != kept.end();
        if (!keeps && !outcome.IsAbout(tag->name)) continue;
        copy_to(tag->begin);
        if (outcome.IsAbout(tag->name)) page << outcome.text;
        if (keeps) {
            // Ahead of the fragment's own attributes: a browser takes the first of two alike.
            copy_to(tag->begin + 6);
            page << Markup(" value=\"") << TypedText(request, http::ParamValue(params, tag->name))
                 << Markup("\"");
        }
    }
    copy_to(fragment.size());
    return page;
}

}  // namespace pages
