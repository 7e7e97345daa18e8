// What the request handler asks of the side that knows Corvane's users and the pages, for one
// request: whether a login gets in, whether the request may change what it asks to change, and
// the answer. http knows nothing of either side; the pages implement it.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "http/request.h"
#include "http/response.h"

namespace http {

// What the pages made of a request: HTML for a template's marker, or an answer of their own (a
// download, a refusal).
struct GeneratedPage {
    std::string html;
    int status = 200;  // 404 for a page about something that does not exist
    // The template around it, unless the request names one itself ("template"), which wins.
    std::string template_name = "template.html";
    // The page's title, HTML in the page's charset, which goes before the template's own; empty:
    // the template's alone.
    std::string title = {};
    // The href of the template's menu link to this page, as the template writes it, which is
    // marked as the current page; empty: none is.
    std::string menu = {};
};
using PageAnswer = std::variant<GeneratedPage, Response>;

// Whether a request is served as far as the change it asks for goes.
enum class ChangeVerdict {
    kServe,            // it changes nothing, or it proves that its user meant the change
    kRefuseCrossSite,  // it changes something and comes from another site's page
    kRefuseNoProof,    // it changes something and shows no proof of intent
    kRefuseReadOnly,   // a user with a second factor signed in by password alone changes nothing
};

class PageSource {
public:
    virtual ~PageSource() = default;

    // The mailbox a login's user name (cut to 80 characters) names, as CheckLogin resolves it: the
    // throttle counts, and a failure reports, that name, so blanks or a tail past a cut make no
    // other name of it.
    virtual std::string LoginName(std::string_view user) const = 0;
    // Whether the password opens that mailbox.
    virtual bool CheckLogin(std::string_view user, std::string_view password) const = 0;
    // The administrator's user name, upper-cased; empty when none is known.
    virtual std::string PostmasterName() const = 0;

    // For a request whose user and role are worked out: whether the change it asks for may be made.
    virtual ChangeVerdict JudgeChange(const Request& request) const = 0;
    virtual PageAnswer Answer(const Request& request) const = 0;
    // The answer to /metrics, for a scraper that proved itself, or the administrator.
    virtual Response Metrics() const = 0;
};

}  // namespace http
