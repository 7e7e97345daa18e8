// Proof of intent.
#include "http/proof_of_intent.h"

#include <string>

#include "crypto/constant_time.h"
#include "http/cross_site.h"
#include "text/text.h"

namespace http {

ChangeVerdict JudgeIntent(const Request& request) {
    const std::string host = request.HeaderValue("Host");
    const std::string origin = request.HeaderValue("Origin");
    const std::string referer = request.HeaderValue("Referer");
    const std::string fetch_site = request.HeaderValue("Sec-Fetch-Site");
    if (IsCrossSite({host, origin, referer, fetch_site})) return ChangeVerdict::kRefuseCrossSite;
    if (request.signed_in.reads_only) return ChangeVerdict::kRefuseReadOnly;
    const SignedIn& signed_in = request.signed_in;
    // A token is sent by a script that holds it, never by a browser on its own.
    if (signed_in.by == SignedIn::By::kToken) return ChangeVerdict::kServe;
    if (signed_in.by == SignedIn::By::kSession && !signed_in.form_token.empty()) {
        const Param* token = request.params.Find(kFormTokenName);
        if (token != nullptr && crypto::ConstantTimeEquals(token->value, signed_in.form_token))
            return ChangeVerdict::kServe;
    }
    // Past the cross-site check, a source that is named at all is this site.
    if (!origin.empty() || !referer.empty() || !fetch_site.empty()) return ChangeVerdict::kServe;
    if (!request.HeaderValue("X-Requested-With").empty()) return ChangeVerdict::kServe;
    // The old rule for scripts that cannot send a header; a session's browser always can.
    if (!signed_in.header_needed && signed_in.by != SignedIn::By::kSession) return ChangeVerdict::kServe;
    return ChangeVerdict::kRefuseNoProof;
}

}  // namespace http
