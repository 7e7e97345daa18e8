// One request as the worker read it, and what the request handler worked out of it: the
// authenticated user and the role. Nothing changes it after that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/params.h"

namespace http {

// How a request's user was signed in, as the request handler worked it out: what a change must
// show beside it to prove that the user meant it.
struct SignedIn {
    enum class By {
        kNobody,   // logins are off, or the request is answered before any
        kSession,  // the session cookie of the sign-in page
        kBasic,    // Basic credentials (a script, or the browser's login box with SignIn=basic)
        kToken,    // an API token of the secrets file, sent as "Authorization: Bearer"
    };
    By by = By::kNobody;
    std::string session_key;  // the session's name in the store (not its cookie); empty without one
    std::string form_token;   // the token the session's forms carry; empty without a session
    // A user with a second factor signed in by password alone (Basic credentials): reads only.
    bool reads_only = false;
    // BasicChangesNeedHeader: a change without a session or a same-origin source needs
    // X-Requested-With; off, one that names no source at all is served as before.
    bool header_needed = true;
};

struct Request {
    std::string method;                // the request line's first word, as sent
    std::string target;                // its second word, as sent
    std::string protocol;              // its third word; empty for a request without protocol
    std::string path;                  // the target's path, not percent-decoded
    std::string query;                 // after the target's first "?"; empty when there is none
    std::vector<std::string> headers;  // the header lines, as sent
    std::string body;
    std::string client_ip;
    int client_port = 0;
    std::string local_ip;   // the address the client reached
    bool over_tls = false;  // it came to the HTTPS listener
    std::string user;       // the Basic credentials, as sent (trimmed)
    std::string password;
    std::string bearer_token;  // of "Authorization: Bearer", as sent (trimmed)
    Params params;             // the query's, then a POST body's

    // Worked out by the request handler.
    std::string current_user;  // the authenticated user, at most 80 characters; empty when logins are off
    bool administrator = false;
    SignedIn signed_in;

    // A request with parameters (or a POST body) asks for a generated page, not a file.
    bool HasParameters() const { return !query.empty() || (IsPost() && !body.empty()); }
    bool IsPost() const;
    // The value of the first header line with this name, without regard to case; empty when none.
    std::string HeaderValue(std::string_view name) const;
};

// The method as the handler compares and logs it: at most 10 characters.
std::string MethodOf(const Request& request);

// The path, query and parameters of a request whose line, headers and body are read.
void ParseTarget(Request& request);

}  // namespace http
