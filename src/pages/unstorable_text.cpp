// Form text the files cannot store.
#include "pages/unstorable_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "mail/form_text.h"
#include "pages/page_frame.h"
#include "text/control_characters.h"
#include "text/text.h"

namespace pages {
namespace {

std::string CodePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(c));
    return name;
}

// The refusal of the first value of the field that holds a control character, if any.
SaveOutcome ControlCharacterRefusal(const http::Params& params, const StoredField& field) {
    if (field.controls == StoredField::Controls::kAll) return {};
    const bool lines = field.controls == StoredField::Controls::kLineBreaks;
    std::size_t occurrence = 0;
    for (const http::Param& param : params) {
        if (!text::EqualsIgnoreCase(param.name, field.name)) continue;
        // A value of one line is stored trimmed, blanks and control characters at its ends gone.
        if (text::HoldsControlCharacter(lines ? std::string_view(param.value) : text::TrimView(param.value),
                                        lines)) {
            Html reason(field.label);
            reason << (lines ? Markup(" holds a control character other than a line break")
                             : Markup(" holds a control character"))
                   << ", which Corvane's files cannot store.";
            return SaveOutcome::Refused(UnableToSave(reason), field.name, occurrence);
        }
        ++occurrence;
    }
    return {};
}

}  // namespace

SaveOutcome UnstorableTextRefusal(const PageRequest& request, const http::Params& params,
                                  std::initializer_list<StoredField> fields) {
    const mail::CharsetId files = FilesCharsetOf(request);
    for (const StoredField& field : fields) {
        if (SaveOutcome refusal = ControlCharacterRefusal(params, field); refusal.refused) return refusal;
        std::vector<char32_t> unheld;
        std::size_t occurrence = 0;
        std::size_t first_unheld = 0;
        for (const http::Param& param : params) {
            if (!text::EqualsIgnoreCase(param.name, field.name)) continue;
            const auto characters =
                mail::UnheldCharacterReferences(param.value, files, platform::SystemIconv());
            if (unheld.empty() && !characters.empty()) first_unheld = occurrence;
            for (const char32_t c : characters) {
                if (std::find(unheld.begin(), unheld.end(), c) == unheld.end()) unheld.push_back(c);
            }
            ++occurrence;
        }
        if (unheld.empty()) continue;
        Html reason(field.label);
        reason << " holds characters that Corvane's files (" << mail::CharsetToName(files)
               << ") cannot store";
        if (!field.secret) {
            reason << ":";
            for (std::size_t i = 0; i < unheld.size(); ++i) {
                reason << (i == 0 ? Markup(" ") : Markup(", ")) << CharacterReference{unheld[i]} << " ("
                       << CodePointName(unheld[i]) << ")";
            }
        }
        reason << ".";
        return SaveOutcome::Refused(UnableToSave(reason), field.name, first_unheld);
    }
    return {};
}

Html TypedText(const PageRequest& request, std::string_view value) {
    Html typed;
    for (const mail::FormTextPiece& piece :
         mail::SplitAtUnheldReferences(value, FilesCharsetOf(request), platform::SystemIconv())) {
        if (piece.unheld != 0) {
            typed << CharacterReference{piece.unheld};
        } else {
            typed << piece.text;
        }
    }
    return typed;
}

}  // namespace pages
