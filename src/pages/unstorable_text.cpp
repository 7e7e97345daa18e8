// Form text the files cannot store.
#include "pages/unstorable_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "mail/form_text.h"
#include "pages/page_frame.h"
#include "text/text.h"

namespace pages {
namespace {

std::string CodePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(c));
    return name;
}

}  // namespace

Html UnstorableTextRefusal(const PageRequest& request, const http::Params& params,
                           std::initializer_list<StoredField> fields) {
    const mail::CharsetId files = FilesCharsetOf(request);
    for (const StoredField& field : fields) {
        std::vector<char32_t> unheld;
        for (const auto& line : params) {
            const auto split = text::SplitAt(line, '=');
            if (!split.found || !text::EqualsIgnoreCase(split.before, field.name)) continue;
            for (const char32_t c :
                 mail::UnheldCharacterReferences(split.after, files, platform::SystemIconv())) {
                if (std::find(unheld.begin(), unheld.end(), c) == unheld.end()) unheld.push_back(c);
            }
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
        return UnableToSave(reason);
    }
    return {};
}

}  // namespace pages
