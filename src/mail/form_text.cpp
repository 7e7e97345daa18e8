// Form text into the files' charset.
#include "mail/form_text.h"

#include <algorithm>
#include <map>
#include <optional>

#include "mail/charset_conversion.h"

namespace mail {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsScalarValue(char32_t c) {
    return c <= kLastCodePoint && !(c >= 0xD800 && c <= 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character of well-formed UTF-8 at the start of text, and its length; none for anything
// else (a stray or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
struct Utf8Character {
    char32_t code_point;
    std::size_t length;
};
std::optional<Utf8Character> NextUtf8(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Utf8Character{lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (byte(i) & 0x3F);
    }
    if (c < least || !IsScalarValue(c)) return std::nullopt;
    return Utf8Character{c, length};
}

std::optional<std::vector<Utf8Character>> SplitUtf8(std::string_view text) {
    std::vector<Utf8Character> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto next = NextUtf8(text.substr(at));
        if (!next) return std::nullopt;
        characters.push_back(*next);
        at += next->length;
    }
    return characters;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Each character asked about once per text: a form's text repeats few of them.
class HeldCharacters {
public:
    HeldCharacters(CharsetId charset, const platform::Iconv* iconv) : charset_(charset), iconv_(iconv) {}
    bool Holds(char32_t c) {
        const auto [at, added] = known_.try_emplace(c, false);
        if (added) at->second = CharsetHolds(charset_, c, iconv_);
        return at->second;
    }

private:
    CharsetId charset_;
    const platform::Iconv* iconv_;
    std::map<char32_t, bool> known_;
};

void AppendReference(std::string& out, char32_t c) {
    out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
}

}  // namespace

bool CharsetHolds(CharsetId charset, char32_t character, const platform::Iconv* iconv) {
    if (!IsScalarValue(character)) return false;
    std::string utf8;
    AppendUtf8(utf8, character);
    if (charset == CharsetId::kUtf8) return true;
    const std::string held = ConvertCharsetText(utf8, CharsetId::kUtf8, charset, iconv);
    // A look-alike (a transliteration, a best fit, the built-in "_") does not come back as itself.
    return !held.empty() && ConvertCharsetText(held, charset, CharsetId::kUtf8, iconv) == utf8;
}

std::string FormTextFromUtf8(std::string_view text, CharsetId files_charset, const platform::Iconv* iconv) {
    if (files_charset == CharsetId::kUtf8) return std::string(text);
    if (IsAscii(text) && MapsAsciiToItself(files_charset)) return std::string(text);
    const auto characters = SplitUtf8(text);
    if (!characters) return std::string(text);

    // Most text converts whole and comes back unchanged.
    std::string whole = ConvertCharsetText(text, CharsetId::kUtf8, files_charset, iconv);
    if (ConvertCharsetText(whole, files_charset, CharsetId::kUtf8, iconv) == text) return whole;

    HeldCharacters held(files_charset, iconv);
    std::string out;
    std::size_t run_start = 0;  // where the characters not yet converted begin
    std::size_t at = 0;
    const auto flush = [&](std::size_t end) {
        if (end > run_start)
            out += ConvertCharsetText(text.substr(run_start, end - run_start), CharsetId::kUtf8,
                                      files_charset, iconv);
    };
    for (const auto& character : *characters) {
        if (!held.Holds(character.code_point)) {
            flush(at);
            AppendReference(out, character.code_point);
            run_start = at + character.length;
        }
        at += character.length;
    }
    flush(at);
    return out;
}

std::vector<FormTextPiece> SplitAtUnheldReferences(std::string_view text, CharsetId files_charset,
                                                   const platform::Iconv* iconv) {
    std::vector<FormTextPiece> pieces;
    HeldCharacters held(files_charset, iconv);
    constexpr std::size_t kMostDigits = 7;  // U+10FFFF is 1114111
    std::size_t run_start = 0;
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 1)) {
        std::size_t end = at + 2;
        char32_t c = 0;
        while (end < text.size() && end - (at + 2) < kMostDigits && text[end] >= '0' && text[end] <= '9')
            c = c * 10 + static_cast<char32_t>(text[end++] - '0');
        if (end == at + 2 || end >= text.size() || text[end] != ';' || !IsScalarValue(c)) continue;
        if (c == 0 || held.Holds(c)) continue;
        if (at > run_start) pieces.push_back({text.substr(run_start, at - run_start)});
        pieces.push_back({text.substr(at, end + 1 - at), c});
        run_start = end + 1;
    }
    if (run_start < text.size()) pieces.push_back({text.substr(run_start)});
    return pieces;
}

std::vector<char32_t> UnheldCharacterReferences(std::string_view text, CharsetId files_charset,
                                                const platform::Iconv* iconv) {
    std::vector<char32_t> unheld;
    for (const FormTextPiece& piece : SplitAtUnheldReferences(text, files_charset, iconv)) {
        if (piece.unheld != 0 && std::find(unheld.begin(), unheld.end(), piece.unheld) == unheld.end())
            unheld.push_back(piece.unheld);
    }
    return unheld;
}

}  // namespace mail
