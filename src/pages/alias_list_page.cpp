// The administrator's alias list, and the change and removal of one alias.
#include "pages/alias_list_page.h"

#include <algorithm>
#include <optional>

#include "corvane/alias_file.h"
#include "pages/account_forms.h"
#include "pages/list_search.h"
#include "pages/page_frame.h"
#include "pages/unstorable_text.h"
#include "text/text.h"

namespace pages {
namespace {

struct AliasRow {
    std::string line;  // the record as the file gives it, "alias=address", which names it in a change
    std::string alias;
    std::string address;
};

std::vector<AliasRow> ReadRows(const PageRequest& request, bool& whole) {
    std::vector<std::string> lines;
    std::string bytes;
    std::string error;
    whole = !request.settings.AliasFile.empty() &&
            corvane::ReadAliasFile(request.corvane.machine.files, request.settings.AliasFile, lines, bytes,
                                   error);
    std::vector<AliasRow> rows;
    for (auto& line : lines) {
        const auto split = text::SplitAt(line, '=');
        rows.push_back({line, std::string(split.before), std::string(split.after)});
    }
    return rows;
}

void AppendRow(Html& table, const AliasRow& row) {
    table
        << "<tr><th scope=\"row\" data-label=\"Alias\">" << CutText(row.alias)
        << "</th><td data-label=\"Address\">" << CutText(row.address) << "</td><td data-label=\"Change\">"
        << "<a href=\""
        << "/?action=aliases&change=" + text::UrlEncode(row.line) << "\">Edit<span class=\"sr-only\"> "
        << row.alias << "</span></a> "
        << "<form method=\"POST\" action=\"/\" class=\"inline-form\"><input type=\"hidden\" name=\"action\" "
           "value=\"aliases\"><input type=\"hidden\" name=\"original\" value=\""
        << row.line << "\"><button type=\"submit\" name=\"remove\" value=\"alias\" class=\"link-button\" "
        << "data-confirm=\"Remove the alias " << row.alias << "? Mail to it is no longer delivered to "
        << row.address << ".\">Remove<span class=\"sr-only\"> " << row.alias
        << "</span></button></form></td></tr>";
}

// The page's end, after its list or form.
void AppendEnd(Html& page, const BackLink& back) {
    page << "</TD></TR>" << SectionSeparator() << BackRow(back) << "</TABLE>\r\n" << PageFrameClose();
}

Html AliasList(const PageRequest& request, const http::Params& params, const Html& result) {
    const std::string search = SearchText(params);
    bool whole = false;
    std::vector<AliasRow> rows = ReadRows(request, whole);
    const std::size_t all = rows.size();
    std::erase_if(rows, [&search](const AliasRow& row) {
        return !MatchesSearch(search, {row.alias, row.address});
    });
    // Corvane keeps the file sorted, but by its own rule; the list is sorted as people read it.
    std::stable_sort(rows.begin(), rows.end(), [](const AliasRow& a, const AliasRow& b) {
        return text::ToUpper(a.alias) < text::ToUpper(b.alias);
    });

    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\">" << result;
    if (request.settings.AliasFile.empty()) page << "<P><STRONG>Corvane names no alias file.</STRONG></P>";
    // A damaged file still shows the records before the damage, with a word on it; it is not changed.
    if (!whole && !request.settings.AliasFile.empty())
        page << "<P><STRONG>The alias file could not be read whole.</STRONG></P>";
    page << ListSearchForm("aliases", "alias-list", search);
    page << "<p class=\"list-count\" id=\"alias-list-count\">";
    if (search.empty()) {
        page << all << (all == 1 ? Markup(" alias") : Markup(" aliases"));
    } else {
        page << rows.size() << " of " << all << " aliases hold \"" << search << "\"";
    }
    page << "</p><p><a href=\"/?model=newalias\">New alias</a></p>";
    page << "<table class=\"list alias-list\" id=\"alias-list\" data-whole><thead><tr><th "
            "scope=\"col\">Alias</th>"
            "<th scope=\"col\">Address</th><th scope=\"col\">Change</th></tr></thead><tbody>";
    for (const auto& row : rows)
        AppendRow(page, row);
    page << "</tbody></table>";
    AppendEnd(page, BackToStatusPage());
    return page;
}

// The form that changes one alias: its fields as the file holds them, or as they were typed.
Html AliasForm(const PageRequest& request, const http::Params& params,
               const std::optional<SaveOutcome>& refusal) {
    const std::string original = http::ParamValue(params, refusal ? "original" : "change");
    const auto split = text::SplitAt(original, '=');
    const auto value = [&](std::string_view name, std::string_view stored) {
        Html shown;
        if (refusal) {
            shown << TypedText(request, http::ParamValue(params, name));
        } else {
            shown << stored;
        }
        return shown;
    };
    const auto reason = [&](std::string_view name) {
        return refusal && refusal->IsAbout(name) ? refusal->text : Html();
    };
    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\">";
    if (refusal && refusal->field.empty()) page << refusal->text;
    page
        << "<form method=\"POST\" action=\"/\" data-unsaved-warning><input type=\"hidden\" name=\"action\" "
           "value=\"aliases\"><input type=\"hidden\" name=\"original\" value=\""
        << original
        << "\"><table class=\"form-fields\"><tr><td><label for=\"change-alias\">Alias</label></td><td>"
        << reason("alias")
        << "<input type=\"text\" id=\"change-alias\" name=\"alias\" maxlength=\"180\" value=\""
        << value("alias", split.before)
        << "\"></td></tr><tr><td><label for=\"change-address\">Real address</label>"
        << "</td><td>" << reason("realaddress")
        << "<input type=\"text\" id=\"change-address\" name=\"realaddress\" maxlength=\"180\" "
           "aria-describedby=\"change-address-hint\" value=\""
        << value("realaddress", split.after)
        << "\"><span class=\"hint\" id=\"change-address-hint\">An address (name@domain) or a mailbox of this "
           "server.</span></td></tr></table><input type=\"submit\" name=\"save\" value=\"Save\"></form>";
    page << "<form method=\"POST\" action=\"/\"><input type=\"hidden\" name=\"action\" "
            "value=\"aliases\"><input "
            "type=\"hidden\" name=\"original\" value=\""
         << original
         << "\"><button type=\"submit\" name=\"remove\" value=\"alias\" data-confirm=\"Remove the alias "
         << split.before << "? Mail to it is no longer delivered to " << split.after
         << ".\">Remove this alias</button></form>";
    AppendEnd(page, {"Back to the alias list", "/?action=aliases"});
    return page;
}

// What a change of the file came to, in words; the alias named as it was.
Html ChangeResult(corvane::AliasChange change, std::string_view alias, Markup done) {
    Html text;
    switch (change) {
        case corvane::AliasChange::kDone:
            text << "<H3>Alias <U>" << alias << "</U> " << done << ".</H3>";
            break;
        case corvane::AliasChange::kNotFound:
            text << UnableToSave(Html("The alias is no longer in the alias file: it was changed meanwhile."));
            break;
        case corvane::AliasChange::kExists:
            text << UnableToSave(Html("Another alias has that name already."));
            break;
        case corvane::AliasChange::kFailed:
            text << UnableToSave(Html("The alias file cannot be changed."));
            break;
    }
    return text;
}

ActOutcome ChangeAliasAct(const RouteCall& call) {
    const PageRequest& request = call.request;
    const std::string original = http::ParamValue(call.params, "original");
    const auto old = text::SplitAt(original, '=');
    ActOutcome outcome;
    SaveOutcome refusal = AliasFieldsRefusal(request, call.params);
    if (refusal.refused) {
        outcome.save = std::move(refusal);
        return outcome;
    }
    const std::string alias = text::CutTo(text::TrimView(http::ParamValue(call.params, "alias")), 255);
    const std::string address =
        text::CutTo(text::TrimView(http::ParamValue(call.params, "realaddress")), 255);
    const corvane::AliasChange change = corvane::ChangeAliasRecord(
        request.corvane, request.settings, original, corvane::AliasReplacement{alias, address});
    Html text = ChangeResult(change, old.before, "changed");
    if (change == corvane::AliasChange::kExists) {
        text = UnableToSave(Html("Another alias has that name already."));
        outcome.save = SaveOutcome::Refused(std::move(text), "alias");
        return outcome;
    }
    if (change != corvane::AliasChange::kDone) {
        outcome.save = SaveOutcome::Refused(std::move(text));
        return outcome;
    }
    outcome.audit.push_back({"", "alias changed: " + alias + " for " + address + " (was " +
                                     std::string(old.before) + " for " + std::string(old.after) + ")"});
    outcome.save = SaveOutcome::Done(std::move(text));
    return outcome;
}

ActOutcome RemoveAliasAct(const RouteCall& call) {
    const PageRequest& request = call.request;
    const std::string original = http::ParamValue(call.params, "original");
    const auto old = text::SplitAt(original, '=');
    const corvane::AliasChange change =
        corvane::ChangeAliasRecord(request.corvane, request.settings, original, std::nullopt);
    ActOutcome outcome;
    if (change == corvane::AliasChange::kDone)
        outcome.audit.push_back(
            {"", "alias removed: " + std::string(old.before) + " for " + std::string(old.after)});
    outcome.save = change == corvane::AliasChange::kDone
                       ? SaveOutcome::Done(ChangeResult(change, old.before, "removed"))
                       : SaveOutcome::Refused(ChangeResult(change, old.before, "removed"));
    return outcome;
}

RouteView AliasListView(const RouteCall& call, const ActOutcome& outcome) {
    return {AliasList(call.request, call.params, outcome.save ? outcome.save->text : Html())};
}

RouteView AliasFormView(const RouteCall& call, const ActOutcome&) {
    RouteView view{AliasForm(call.request, call.params, std::nullopt)};
    view.title << "Alias " << text::SplitAt(http::ParamValue(call.params, "change"), '=').before;
    return view;
}

// A refused change shows the form again with what was typed; a change made, the list.
RouteView AliasChangedView(const RouteCall& call, const ActOutcome& outcome) {
    if (!outcome.save || !outcome.save->refused) return AliasListView(call, outcome);
    RouteView view{AliasForm(call.request, call.params, outcome.save)};
    view.title << "Alias " << text::SplitAt(http::ParamValue(call.params, "original"), '=').before;
    return view;
}

constexpr Route kRoutes[] = {
    {.name = "alias change",
     .who = Who::kAdministrator,
     .title = "Aliases",
     .menu = "/?action=aliases",
     .action = "aliases",
     .with = "save",
     .method = "POST",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = ChangeAliasAct,
     .view = AliasChangedView},
    {.name = "alias removal",
     .who = Who::kAdministrator,
     .title = "Aliases",
     .menu = "/?action=aliases",
     .action = "aliases",
     .with = "remove",
     .method = "POST",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = RemoveAliasAct,
     .view = AliasListView},
    {.name = "alias form",
     .who = Who::kAdministrator,
     .menu = "/?action=aliases",
     .action = "aliases",
     .with = "change",
     .changes = Changes::kNothing,
     .view = AliasFormView},
    {.name = "alias list",
     .who = Who::kAdministrator,
     .title = "Aliases",
     .menu = "/?action=aliases",
     .action = "aliases",
     .changes = Changes::kNothing,
     .view = AliasListView},
};

}  // namespace

Html BuildAliasList(const PageRequest& request, const http::Params& params) {
    if (!request.administrator) return AccessDeniedText(AccessDeniedForm::kWithBackLink);
    return AliasList(request, params, {});
}

std::span<const Route> AliasListRoutes() {
    return kRoutes;
}

}  // namespace pages
