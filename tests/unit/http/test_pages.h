// The pages behind the request handler in its tests: logins and answers as each test decides, and
// changes judged by the cross-site check as the real pages judge a changing row.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "http/cross_site.h"
#include "http/page_source.h"
#include "text/text.h"

namespace http_testing {

struct TestPages : http::PageSource {
    std::function<bool(std::string_view user, std::string_view password)> check_login;
    // None: the name trimmed.
    std::function<std::string(std::string_view user)> login_name;
    std::string postmaster_name;
    std::function<bool(const http::Request&)> changes_something;
    // None: an empty page.
    std::function<http::PageAnswer(const http::Request&)> answer;

    std::string LoginName(std::string_view user) const override {
        return login_name ? login_name(user) : text::Trim(user);
    }
    bool CheckLogin(std::string_view user, std::string_view password) const override {
        return check_login && check_login(user, password);
    }
    std::string PostmasterName() const override { return postmaster_name; }
    http::ChangeVerdict JudgeChange(const http::Request& request) const override {
        if (!changes_something || !changes_something(request)) return http::ChangeVerdict::kServe;
        const std::string host = request.HeaderValue("Host");
        const std::string origin = request.HeaderValue("Origin");
        const std::string referer = request.HeaderValue("Referer");
        const std::string fetch_site = request.HeaderValue("Sec-Fetch-Site");
        return http::IsCrossSite({host, origin, referer, fetch_site}) ? http::ChangeVerdict::kRefuseCrossSite
                                                                      : http::ChangeVerdict::kServe;
    }
    http::PageAnswer Answer(const http::Request& request) const override {
        return answer ? answer(request) : http::GeneratedPage{};
    }
    http::Response Metrics() const override { return {200, {}, "corvane_up 1\n", {}}; }
};

}  // namespace http_testing
