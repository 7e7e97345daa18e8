// The small pages that the server answers by itself, outside the templates: a failed login, the
// logged-out page and the refusals. Each stands alone, with no style, script or icon to fetch,
// since every further request of a browser that holds no login would be refused too.
#pragma once

#include <string>

namespace http {

// For a login that failed or was not given: the browser shows it when its user gives up.
std::string AuthenticationFailedPage();

// Where "Log out" lands; `logins_asked` tells whether the server asks for logins at all.
std::string LoggedOutPage(bool logins_asked);

// A file outside the web root.
std::string AccessDeniedPage();

// A request that would change something, sent from another site's page.
std::string CrossSitePage();

}  // namespace http
