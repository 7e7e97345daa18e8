// Dates between forms, files and pages.
#include "pages/form_dates.h"

#include <algorithm>

#include "corvane/mailbox_settings_files.h"

namespace pages {
namespace {

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> StoredDate(std::string_view typed) {
    std::string stored(typed);
    if (typed.size() == 10 && typed[4] == '-' && typed[7] == '-')
        stored = std::string(typed.substr(0, 4)) + std::string(typed.substr(5, 2)) +
                 std::string(typed.substr(8, 2));
    if (!corvane::IsValidArDate(stored)) return std::nullopt;
    return stored;
}

std::string ShownDate(std::string_view stored) {
    if (stored.size() != 8 || !AllDigits(stored)) return std::string(stored);
    return std::string(stored.substr(0, 4)) + "-" + std::string(stored.substr(4, 2)) + "-" +
           std::string(stored.substr(6, 2));
}

}  // namespace pages
