// The small pages that the server answers by itself, outside the templates: a failed login, the
// logged-out page and the refusals. Each stands alone, with no style, script or icon to fetch,
// since every further request of a browser that holds no login would be refused too.
#pragma once

#include <string>
#include <string_view>

#include "http/response.h"

namespace http {

// For a login that failed or was not given: the browser shows it when its user gives up.
std::string AuthenticationFailedPage();

// Where "Log out" lands; `logins_asked` tells whether the server asks for logins at all.
std::string LoggedOutPage(bool logins_asked);

// Where "Log out" lands with the sign-in page: the session has ended.
std::string SignedOutPage();

// A change of a user with a second factor who signed in by password alone (Basic credentials).
std::string ReadsOnlyPage();

// A change that shows no proof that its user meant it: no form token of the session, no source of
// this site, no X-Requested-With header of a script.
std::string NoProofOfIntentPage();

// A file outside the web root.
std::string AccessDeniedPage();

// A request that would change something, sent from another site's page.
std::string CrossSitePage();

// A request that asks for something in a form the server cannot take (a parameter that should be
// a number and is not); reason says which, and is escaped here.
std::string BadRequestPage(std::string_view reason);

// What the request names does not exist (a message, a part); reason says what, escaped here.
std::string NotFoundPage(std::string_view reason);

// A fault while the answer was made. What went wrong goes to the request log, never to the client.
std::string ServerErrorPage();

// One of the pages above as a whole answer with its status.
Response SmallPageAnswer(int status, std::string page);

}  // namespace http
