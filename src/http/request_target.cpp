// The split of a request target.
#include "http/request_target.h"

namespace http {

RequestTarget SplitRequestTarget(std::string_view target) {
    const auto scheme_end = target.find("://");
    if (scheme_end != std::string_view::npos) target.remove_prefix(scheme_end + 3);

    RequestTarget result;
    const auto question = target.find('?');
    if (question != std::string_view::npos) {
        result.Query = std::string(target.substr(question + 1));
        target = target.substr(0, question);
    }
    auto slash = target.find('/');
    const auto at = target.find('@');
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        target.remove_prefix(at + 1);
        slash = target.find('/');
    }
    result.Path =
        "/" + std::string(slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1));
    return result;
}

}  // namespace http
