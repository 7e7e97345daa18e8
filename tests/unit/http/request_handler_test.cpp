#include "http/request_handler.h"

#include <gtest/gtest.h>

#include "support/params_printer.h"

#include "support/temp_dir.h"
#include "test_pages.h"

namespace {

using Lines = std::vector<std::string>;

// The head of a page of the server's: HTML, kept in no cache, framed by no other site.
const Lines kPageHeaders = {"Content-type: text/html", "Cache-Control: no-store", "X-Frame-Options: DENY",
                            "Content-Security-Policy: frame-ancestors 'none'"};

// The server's own small pages up to their title, and from it to their body.
const std::string kSmallPageHead = "<html lang=\"en\">\r\n<head><title>";
const std::string kSmallPageHeadEnd =
    "</title><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><link rel=\"icon\" "
    "href=\"data:,\"></head>\r\n<body>";

// The handler over a real web root, with logins and pages the test decides.
class RequestHandler : public ::testing::Test {
protected:
    RequestHandler() {
        dir_.Write("index.html", "home");
        pages_.postmaster_name = "ADMIN";
        pages_.check_login = [this](std::string_view user, std::string_view password) {
            logins_.push_back(std::string(user) + ":" + std::string(password));
            return password == "right";
        };
        // Pages that change something for a save or a lock removal.
        pages_.changes_something = [](const http::Request& request) {
            return http::HasParam(request.params, "save") ||
                   http::ParamIs(request.params, "service", "removelock");
        };
        pages_.answer = [this](const http::Request& request) -> http::PageAnswer {
            dispatched_params_ = request.params;
            dispatched_user_ = request.current_user;
            dispatched_administrator_ = request.administrator;
            return http::GeneratedPage{"<p>page</p>"};
        };
    }

    // The request line's method and target, with the header lines of headers_.
    int Handle(std::string_view line, std::string user = "", std::string password = "",
               std::string body = "") {
        http::Request request;
        const auto blank = line.find(' ');
        request.method = std::string(line.substr(0, blank));
        request.target =
            blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
        request.protocol = "HTTP/1.0";
        request.headers = std::move(headers_);
        headers_.clear();
        request.user = std::move(user);
        request.password = std::move(password);
        request.body = std::move(body);
        http::ParseTarget(request);
        dispatched_params_ = {};
        response_ = http::HandleRequest(std::move(request), site_, pages_);
        return response_.status;
    }

    testing_support::TempDir dir_;
    platform::Files files_;
    text::LogList log_{1000};
    http::RequestSite site_{files_, dir_.str(), true, log_};
    http_testing::TestPages pages_;
    Lines headers_;
    http::Response response_;
    Lines logins_;
    http::Params dispatched_params_;
    std::string dispatched_user_;
    bool dispatched_administrator_ = false;
};

TEST_F(RequestHandler, FailedLoginGets401WithTheChallengeAndNothingIsLogged) {
    EXPECT_EQ(Handle("GET /?action=tools", "admin", "wrong"), 401);
    EXPECT_EQ(response_.body,
              kSmallPageHead + "Error" + kSmallPageHeadEnd +
                  "<h1>Authentication failed</h1><p><a href=\"/\">Try again</a></p></body>\r\n"
                  "</html>\r\n");
    EXPECT_EQ(response_.headers, kPageHeaders);
    EXPECT_EQ(response_.realm, "Mailbox http tools");
    EXPECT_TRUE(log_.Lines().empty());
    EXPECT_TRUE(dispatched_params_.empty());
    // Names and passwords reach the check cut to 80 characters.
    Handle("GET /", std::string(90, 'n'), std::string(90, 'p'));
    EXPECT_EQ(logins_.back(), std::string(80, 'n') + ":" + std::string(80, 'p'));
}

TEST_F(RequestHandler, ActionRequestsAreLoggedWithPasswordsHiddenAndGoToThePages) {
    EXPECT_EQ(
        Handle("POST /?action=mailbox&account=bob", "bob", "right", "password=s3cret&PassWord2=x&save=1"),
        200);
    const auto lines = log_.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Command POST / received from :0");
    EXPECT_EQ(lines[1], "  Parameters: action=mailbox account=bob password=***** PassWord2=***** save=1 ");
    EXPECT_EQ(dispatched_params_,
              (http::Params{"action=mailbox", "account=bob", "password=s3cret", "PassWord2=x", "save=1"}));
    EXPECT_EQ(dispatched_user_, "bob");
    EXPECT_NE(response_.body.find("<p>page</p>\r\n"), std::string::npos);
}

// The pages choose the template by the role the handler worked out.
TEST_F(RequestHandler, OnlyTheAuthenticatedPostmasterIsTheAdministrator) {
    struct Case {
        std::string request;
        std::string user;
        bool authentication;
        bool administrator;
    };
    const Case cases[] = {
        {"GET /?action=tools", "Admin", true, true},  // compared in upper case
        {"GET /", "admin", true, true},               // the start page
        {"GET /?action=tools", "bob", true, false},
        {"GET /?action=tools", "Admin", false, false},  // unauthenticated credentials count for nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request + " " + c.user);
        site_.require_authentication = c.authentication;
        dispatched_administrator_ = !c.administrator;
        EXPECT_EQ(Handle(c.request, c.user, "right"), 200);
        EXPECT_EQ(dispatched_administrator_, c.administrator);
    }
    // With no postmaster known, nobody becomes the administrator.
    pages_.postmaster_name.clear();
    site_.require_authentication = true;
    Handle("GET /?action=tools", "", "right");
    EXPECT_FALSE(dispatched_administrator_);
}

TEST_F(RequestHandler, AChangeSentFromAnotherSitesPageIsRefused) {
    const auto handle = [this](std::string_view request, Lines headers) {
        headers_ = std::move(headers);
        return Handle(request, "bob", "right");
    };
    EXPECT_EQ(handle("GET /?action=mailbox&service=removelock",
                     {"Host: mail.example:8080", "Origin: http://evil.example"}),
              403);
    EXPECT_EQ(response_.body,
              kSmallPageHead + "Error" + kSmallPageHeadEnd +
                  "<h1>403. Cross-site request refused</h1><p><a href=\"/\">Back to the start "
                  "page</a></p></body>\r\n</html>\r\n");
    EXPECT_EQ(response_.headers, kPageHeaders);
    EXPECT_TRUE(dispatched_params_.empty());
    EXPECT_EQ(log_.Lines().back(), "  Cross-site request refused");
    // A navigation whose page suppressed Origin and Referer is told apart by the browser's own word.
    EXPECT_EQ(handle("GET /?action=mailbox&service=removelock",
                     {"Host: mail.example:8080", "Sec-Fetch-Site: cross-site"}),
              403);
    EXPECT_EQ(handle("GET /?action=mailbox&service=removelock",
                     {"Host: mail.example:8080", "Sec-Fetch-Site: same-origin"}),
              200);
    // Reading is served from anywhere, and changes from the site's own pages or from no page.
    EXPECT_EQ(handle("GET /?action=mailbox&service=autoreply",
                     {"Host: mail.example:8080", "Referer: http://evil.example/"}),
              200);
    EXPECT_EQ(handle("GET /?action=mailbox&service=removelock",
                     {"Host: mail.example:8080", "Referer: http://mail.example:8080/?action=mailbox"}),
              200);
    EXPECT_EQ(handle("GET /?action=mailbox&service=removelock", {"Host: mail.example:8080"}), 200);
    EXPECT_EQ(dispatched_params_.front().Line(), "action=mailbox");
}

// A download is the pages' own answer: no template around it, and not of the HTML type.
TEST_F(RequestHandler, AnAnswerOfThePagesOwnIsSentAsItIs) {
    pages_.answer = [](const http::Request&) -> http::PageAnswer {
        return http::Response{200, {"Content-type: message/rfc822"}, "message", {}};
    };
    EXPECT_EQ(Handle("GET /?action=exec&streammsg=1", "admin", "right"), 200);
    EXPECT_EQ(response_.headers,
              (Lines{"Content-type: message/rfc822", "Cache-Control: no-store", "X-Frame-Options: DENY",
                     "Content-Security-Policy: frame-ancestors 'none'"}));
    EXPECT_EQ(response_.body, "message");
}

// Mail and settings must not stay in a shared cache; the web root's own files may.
TEST_F(RequestHandler, GeneratedPagesAreNotStoredButFilesMayBe) {
    EXPECT_EQ(Handle("GET /?action=mailbox", "bob", "right"), 200);
    EXPECT_EQ(response_.headers, kPageHeaders);
    EXPECT_EQ(Handle("GET /", "admin", "right"), 200);
    EXPECT_EQ(response_.headers, kPageHeaders);
    EXPECT_EQ(Handle("GET /index.html", "bob", "right"), 200);
    EXPECT_EQ(response_.headers, (Lines{"Content-type: text/html"}));
}

TEST_F(RequestHandler, TheLogoutAddressRefusesEveryLoginWithTheChallenge) {
    struct Case {
        std::string request;
        std::string password;
    };
    const Case cases[] = {
        {"GET /logout", "right"},  // the login the browser holds is refused too: that makes it forget it
        {"GET /logout", "wrong"},
        {"GET /logout?action=tools", "right"},
        {"POST /logout", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request + " " + c.password);
        EXPECT_EQ(Handle(c.request, "admin", c.password), 401);
        EXPECT_EQ(response_.realm, "Mailbox http tools");
        EXPECT_EQ(response_.headers, kPageHeaders);
        EXPECT_EQ(response_.body,
                  kSmallPageHead + "Logged out" + kSmallPageHeadEnd +
                      "<h1>Logged out</h1><p>Your browser no longer sends your login to this "
                      "server.</p><p><a href=\"/\">Log in again</a></p></body>\r\n</html>\r\n");
        EXPECT_TRUE(dispatched_params_.empty());
        EXPECT_EQ(log_.Lines().back(),
                  "Command " + c.request.substr(0, c.request.find(' ')) + " /logout received from :0");
    }
    EXPECT_TRUE(logins_.empty());
    // Without logins there is nothing to forget, and the link still leads to a page.
    site_.require_authentication = false;
    EXPECT_EQ(Handle("GET /logout"), 200);
    EXPECT_TRUE(response_.realm.empty());
    EXPECT_NE(response_.body.find("<h1>No login</h1>"), std::string::npos);
    EXPECT_NE(response_.body.find("<a href=\"/\">Back to the start page</a>"), std::string::npos);
}

// The template the page asks for, unless the caller names one.
TEST_F(RequestHandler, CallersTemplateWinsOverThePagesOwn) {
    dir_.Write("usermbox.html", "owner<!--####-->");
    dir_.Write("mine.html", "mine<!--####-->");
    pages_.answer = [](const http::Request&) -> http::PageAnswer {
        return http::GeneratedPage{"<p>page</p>", 200, "usermbox.html"};
    };
    Handle("GET /?action=mailbox", "bob", "right");
    EXPECT_EQ(response_.body.substr(0, 7), "owner\r\n");
    Handle("GET /?template=mine.html", "bob", "right");
    EXPECT_EQ(response_.body.substr(0, 6), "mine\r\n");
}

TEST_F(RequestHandler, WithoutAuthenticationTheStartPageIsTheIndexFile) {
    site_.require_authentication = false;
    EXPECT_EQ(Handle("GET /"), 200);
    // A file is read while it is sent.
    ASSERT_TRUE(response_.source);
    std::string body(response_.source->size, '\0');
    body.resize(response_.source->read(body.data(), body.size()));
    EXPECT_EQ(body, "home");
    EXPECT_TRUE(dispatched_params_.empty());
    EXPECT_TRUE(logins_.empty());
}

TEST_F(RequestHandler, BodyParametersFollowTheQueryOnlyForPost) {
    Handle("POST /?a=1", "bob", "right", "b=2&c=3");
    EXPECT_EQ(dispatched_params_, (http::Params{"a=1", "b=2", "c=3"}));
    Handle("PUT /?a=1", "bob", "right", "b=2");
    EXPECT_EQ(dispatched_params_, (http::Params{"a=1"}));
    // A body that is not form data gives whatever items it happens to hold: trimmed of control
    // characters, the first has no value left.
    EXPECT_EQ(Handle("POST /", "bob", "right", std::string("\0\xff=\x01&&==&%", 10)), 200);
    EXPECT_EQ(dispatched_params_, (http::Params{"=="}));
    // A POST without query but with a body is an action request too.
    Handle("POST /", "bob", "right", "b=2");
    EXPECT_EQ(dispatched_params_, (http::Params{"b=2"}));
}

}  // namespace
