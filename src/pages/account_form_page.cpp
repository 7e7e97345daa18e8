// The new-user and new-alias pages after Create.
#include "pages/account_form_page.h"

#include "pages/account_forms.h"
#include "pages/form_refill.h"

namespace pages {

bool IsAccountFormSave(std::string_view model, const http::Params& params) {
    return (model == "newuser" || model == "newalias") && http::HasParam(params, "save");
}

Html BuildAccountFormPage(const PageRequest& request, const http::Params& params, std::string_view model,
                          std::string_view fragment) {
    if (model == "newuser") {
        return RefillFormFragment(request, fragment, params, {"accountname", "fullname"},
                                  SaveNewUserForm(request, params));
    }
    return RefillFormFragment(request, fragment, params, {"alias", "realaddress"},
                              SaveNewAliasForm(request, params));
}

}  // namespace pages
