// The charset table and the charset of the system's code page.
#include "mail/charsets.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "mail/charset_rows.h"
#include "platform/locale.h"
#include "text/text.h"

namespace mail {
namespace {

using enum CharsetId;
using charset_rows::kCodePages;
using charset_rows::kFacts;
using charset_rows::kNameRows;

static_assert(std::size(kNameRows) == 113);

constexpr std::size_t Index(CharsetId id) {
    return static_cast<std::size_t>(id);
}

// Each id's canonical name is the first of its first row, or its own outside the table.
constexpr bool NamesAgreeWithRows() {
    for (std::size_t id = 0; id < std::size(kFacts); ++id) {
        const auto first = std::find_if(std::begin(kNameRows), std::end(kNameRows),
                                        [id](const CharsetRow& row) { return Index(row.id) == id; });
        const std::string_view canonical =
            first == std::end(kNameRows) ? kFacts[id].name : first->names.substr(0, first->names.find(' '));
        if (kFacts[id].name.empty() || kFacts[id].name != canonical) return false;
    }
    return true;
}
static_assert(NamesAgreeWithRows());

constexpr bool CodePagesInOrder() {
    for (std::size_t i = 1; i < std::size(kCodePages); ++i)
        if (kCodePages[i - 1].code_page >= kCodePages[i].code_page) return false;
    return true;
}
static_assert(CodePagesInOrder(), "a binary search needs them sorted");

// Every name a row lists, and the row's whole list of names, which names it too.
struct NamedCharset {
    std::string_view name;
    std::size_t row;  // the first row that lists the name is the one that counts
    CharsetId id;
};

constexpr std::size_t CountNames() {
    std::size_t count = 0;
    for (const CharsetRow& row : kNameRows) {
        count += 1 + static_cast<std::size_t>(std::count(row.names.begin(), row.names.end(), ' '));
        if (row.names.find(' ') != std::string_view::npos) ++count;
    }
    return count;
}

// Sorted by name, and by row where a name is listed twice, so that a search by name is a
// binary one: every part of every message looks its charset up.
constexpr auto kNamesInOrder = [] {
    std::array<NamedCharset, CountNames()> names{};
    std::size_t count = 0;
    for (std::size_t row = 0; row < std::size(kNameRows); ++row) {
        std::string_view rest = kNameRows[row].names;
        if (rest.find(' ') != std::string_view::npos) names[count++] = {rest, row, kNameRows[row].id};
        for (;;) {
            const std::size_t blank = rest.find(' ');
            names[count++] = {rest.substr(0, blank), row, kNameRows[row].id};
            if (blank == std::string_view::npos) break;
            rest.remove_prefix(blank + 1);
        }
    }
    std::sort(names.begin(), names.end(), [](const NamedCharset& a, const NamedCharset& b) {
        return a.name < b.name || (a.name == b.name && a.row < b.row);
    });
    return names;
}();

}  // namespace

std::span<const CharsetRow> CharsetTable() {
    return kNameRows;
}

const CharsetFacts& CharsetFactsOf(CharsetId id) {
    return Index(id) < std::size(kFacts) ? kFacts[Index(id)] : kFacts[Index(kIso8859_1)];
}

CharsetId CharsetFromName(std::string_view name) {
    const std::string upper = text::ToUpper(name);
    if (upper.find("KAMENICKY") != std::string::npos || upper.find("895") != std::string::npos) return kCp895;
    if (upper.find("MUTF-7") != std::string::npos) return kMutf7;
    const std::string_view wanted = upper;
    const auto found =
        std::lower_bound(kNamesInOrder.begin(), kNamesInOrder.end(), wanted,
                         [](const NamedCharset& named, std::string_view key) { return named.name < key; });
    return found != kNamesInOrder.end() && found->name == wanted ? found->id : kIso8859_1;
}

std::string_view CharsetToName(CharsetId id) {
    return CharsetFactsOf(id).name;
}

CharsetId CharsetOfCodePage(int code_page) {
    const auto found =
        std::lower_bound(std::begin(kCodePages), std::end(kCodePages), code_page,
                         [](const CodePageCharset& entry, int wanted) { return entry.code_page < wanted; });
    return found != std::end(kCodePages) && found->code_page == code_page ? found->id : kWindows1252;
}

CharsetId CurrentCharset() {
    return CharsetOfCodePage(platform::AnsiCodePage());
}

}  // namespace mail
