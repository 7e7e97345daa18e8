// The server's own small pages.
#include "http/small_pages.h"

#include <string_view>

#include "text/html.h"

namespace http {
namespace {

// The icon given inline keeps the browser from asking for /favicon.ico, which needs a login.
std::string SmallPage(std::string_view title, std::string_view body) {
    std::string page = "<html lang=\"en\">\r\n<head><title>";
    page.append(title).append(
        "</title><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<link rel=\"icon\" href=\"data:,\"></head>\r\n<body>");
    page.append(body).append("</body>\r\n</html>\r\n");
    return page;
}

constexpr std::string_view kBackToStart = "<p><a href=\"/\">Back to the start page</a></p>";

}  // namespace

std::string AuthenticationFailedPage() {
    return SmallPage("Error", "<h1>Authentication failed</h1><p><a href=\"/\">Try again</a></p>");
}

std::string LoggedOutPage(bool logins_asked) {
    if (!logins_asked) {
        return SmallPage("Corvane tools",
                         std::string("<h1>No login</h1><p>This server asks for no login, so there is "
                                     "nothing to log out of.</p>") +
                             std::string(kBackToStart));
    }
    return SmallPage("Logged out",
                     "<h1>Logged out</h1><p>Your browser no longer sends your login to this server.</p>"
                     "<p><a href=\"/\">Log in again</a></p>");
}

std::string SignedOutPage() {
    return SmallPage("Signed out",
                     "<h1>Signed out</h1><p>Your session has ended on the server.</p>"
                     "<p><a href=\"/\">Sign in again</a></p>");
}

std::string ReadsOnlyPage() {
    return SmallPage(
        "Error", std::string("<h1>403. Changes need the sign-in page</h1><p>This user has a second factor: "
                             "with a password alone (HTTP Basic) it can only read. Sign in through the "
                             "sign-in page to change something.</p>") +
                     std::string(kBackToStart));
}

std::string NoProofOfIntentPage() {
    return SmallPage(
        "Error", std::string("<h1>403. Change refused</h1><p>Nothing was changed: the request did not show "
                             "that it comes from this server's own pages. Use the server's forms, or send "
                             "the header X-Requested-With from a script.</p>") +
                     std::string(kBackToStart));
}

std::string AccessDeniedPage() {
    return SmallPage("Error",
                     std::string("<h1>Access denied</h1>\r\nYou do not have sufficient privileges to "
                                 "access this document.\r\n") +
                         std::string(kBackToStart));
}

std::string CrossSitePage() {
    return SmallPage("Error",
                     std::string("<h1>403. Cross-site request refused</h1>") + std::string(kBackToStart));
}

std::string BadRequestPage(std::string_view reason) {
    return SmallPage("Error", "<h1>400. Bad request</h1><p>" + text::HtmlEscape(reason) + "</p>" +
                                  std::string(kBackToStart));
}

std::string NotFoundPage(std::string_view reason) {
    return SmallPage("Error", "<h1>404. Not found</h1><p>" + text::HtmlEscape(reason) + "</p>" +
                                  std::string(kBackToStart));
}

std::string ServerErrorPage() {
    return SmallPage("Error",
                     std::string("<h1>500. Internal server error</h1><p>The server could not answer this "
                                 "request. Its request log says why.</p>") +
                         std::string(kBackToStart));
}

Response SmallPageAnswer(int status, std::string page) {
    Response response;
    response.status = status;
    response.headers.emplace_back("Content-type: text/html");
    response.body = std::move(page);
    return response;
}

}  // namespace http
