// What a form's save came to, so that the page can show a refusal beside the field it is about
// and the form again with what was typed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "pages/audit_record.h"
#include "pages/html.h"

namespace pages {

struct SaveOutcome {
    Html text;  // the red reason of a refusal, or the line that says what was done
    bool refused = false;
    std::string_view field;       // the parameter a refusal is about; empty for the form as a whole
    std::size_t field_index = 0;  // which of the fields of that name, for a name that repeats
    // What the audit trail records of a save that changed something.
    std::optional<AuditNote> audit = std::nullopt;

    static SaveOutcome Done(Html text, std::optional<AuditNote> audit = std::nullopt) {
        return {std::move(text), false, {}, 0, std::move(audit)};
    }
    static SaveOutcome Refused(Html reason, std::string_view field = {}, std::size_t index = 0) {
        return {std::move(reason), true, field, index};
    }
    bool IsAbout(std::string_view name, std::size_t index = 0) const {
        return refused && !field.empty() && field == name && field_index == index;
    }
};

}  // namespace pages
