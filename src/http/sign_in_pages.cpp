// The sign-in's pages.
#include "http/sign_in_pages.h"

#include "crypto/base32.h"
#include "text/html.h"

namespace http {
namespace {

constexpr std::string_view kIssuer = "Corvane";

std::string Message(std::string_view message) {
    if (message.empty()) return {};
    return "<p class=\"sign-in-message\" role=\"alert\">" + text::HtmlEscape(message) + "</p>\r\n";
}

// A code field: what authenticator apps and the phone's keyboard recognise as a one-time code.
std::string CodeField(std::string_view id) {
    return "<label class=\"field\" for=\"" + std::string(id) +
           "\">Code</label>\r\n<input type=\"text\" id=\"" + std::string(id) +
           "\" name=\"code\" autocomplete=\"one-time-code\" autocapitalize=\"none\" spellcheck=\"false\" "
           "required>\r\n";
}

std::string Hidden(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + text::HtmlEscape(value) +
           "\">";
}

constexpr std::string_view kFormOpen = "<form method=\"POST\" action=\"/signin\" accept-charset=\"UTF-8\">";

}  // namespace

std::string SignInFormHtml(std::string_view next, std::string_view message, std::string_view user) {
    return "<section class=\"sign-in\">\r\n<h1>Sign in</h1>\r\n" + Message(message) + std::string(kFormOpen) +
           Hidden("next", next) +
           "\r\n<label class=\"field\" for=\"signin-user\">Mailbox name</label>\r\n"
           "<input type=\"text\" id=\"signin-user\" name=\"user\" autocomplete=\"username\" "
           "autocapitalize=\"none\" spellcheck=\"false\" required value=\"" +
           text::HtmlEscape(user) +
           "\">\r\n<label class=\"field\" for=\"signin-password\">Password</label>\r\n"
           "<input type=\"password\" id=\"signin-password\" name=\"password\" "
           "autocomplete=\"current-password\" "
           "required>\r\n<p><button type=\"submit\">Sign in</button></p>\r\n</form>\r\n</section>";
}

std::string SecondFactorPromptHtml(std::string_view pending, std::string_view message) {
    return "<section class=\"sign-in\">\r\n<h1>Second factor</h1>\r\n" + Message(message) +
           "<p>Enter the six-digit code that your authenticator app shows now, or one of your recovery "
           "codes.</p>\r\n" +
           std::string(kFormOpen) + Hidden("pending", pending) + "\r\n" + CodeField("signin-code") +
           "<p><button type=\"submit\">Sign in</button></p>\r\n</form>\r\n"
           "<p><a href=\"/signin\">Start again</a></p>\r\n</section>";
}

std::string SignInEnrolmentHtml(std::string_view pending, std::string_view user, std::string_view secret,
                                std::string_view message) {
    return "<section class=\"sign-in enrolment\">\r\n<h1>Set up a second factor</h1>\r\n" + Message(message) +
           "<p>This server asks you for a second factor. Add this key to an authenticator app on your "
           "phone, then enter the code it shows.</p>\r\n" +
           std::string(kFormOpen) + Hidden("pending", pending) + "\r\n" + EnrolmentFieldsHtml(user, secret) +
           "<p><button type=\"submit\">Turn on and sign in</button></p>\r\n</form>\r\n</section>";
}

std::string RecoveryCodesHtml(const std::vector<std::string>& codes, std::string_view next) {
    std::string html =
        "<section class=\"sign-in recovery\">\r\n<h1>Your recovery codes</h1>\r\n"
        "<p>The second factor is on. Keep these codes where you keep your passwords: each one signs you "
        "in once in place of a code of the app, should you lose your phone. They are shown only now.</p>\r\n"
        "<ul class=\"recovery-codes\">\r\n";
    for (const std::string& code : codes)
        html += "<li><code>" + text::HtmlEscape(code) + "</code></li>\r\n";
    html += "</ul>\r\n<p><a class=\"button\" href=\"" + text::HtmlEscape(next) +
            "\">Continue</a></p>\r\n</section>";
    return html;
}

std::string OtpAuthUri(std::string_view user, std::string_view secret) {
    return "otpauth://totp/" + text::UrlEncode(std::string(kIssuer) + ":" + std::string(user)) +
           "?secret=" + crypto::EncodeBase32(secret) + "&issuer=" + std::string(kIssuer) +
           "&algorithm=SHA1&digits=6&period=30";
}

std::string GroupedBase32(std::string_view secret) {
    const std::string base32 = crypto::EncodeBase32(secret);
    std::string grouped;
    for (std::size_t i = 0; i < base32.size(); i += 4) {
        if (i > 0) grouped += ' ';
        grouped += base32.substr(i, 4);
    }
    return grouped;
}

std::string EnrolmentFieldsHtml(std::string_view user, std::string_view secret) {
    const std::string uri = text::HtmlEscape(OtpAuthUri(user, secret));
    return "<div class=\"qr\" data-otpauth=\"" + uri +
           "\" role=\"img\" aria-label=\"QR code of the key for an authenticator app\"></div>\r\n"
           "<p>Key: <code class=\"secret\">" +
           GroupedBase32(secret) + "</code></p>\r\n<p><a href=\"" + uri +
           "\">Open in an authenticator app</a></p>\r\n" + CodeField("enrol-code") +
           "<script src=\"/qrcode.js\" defer></script><script src=\"/enrol.js\" defer></script>\r\n";
}

}  // namespace http
