#include "http/login_throttle.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "http/auth_secrets.h"
#include "http/device_cookie.h"
#include "http/request_handler.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "test_pages.h"

namespace {

enum class Outcome {
    kIn,       // 200
    kWrong,    // 401 after the password was checked
    kNoLogin,  // 401 to a request without credentials: no attempt, nothing counted
    kRefused,  // 401 unchecked, after delay_ms
};

struct Step {
    std::string user;
    std::string peer;
    bool right_password;
    Outcome outcome;
    int delay_ms = 0;
    int advance_ms_before = 0;
    std::string reported_as = {};  // the name a failure reports; empty: user
    // The browser's device cookie: "valid" (signed for user), "other" (signed for another name),
    // "forged" (a bad signature) or none.
    std::string device = {};
};

// The handler over a web root, whose login check passes "right" for any name.
class LoginThrottling : public ::testing::Test {
protected:
    LoginThrottling() {
        dir_.Write("index.html", "home");
        EXPECT_EQ(secrets_.Load(), std::nullopt);
        site_.logins.secrets = &secrets_;
        const std::string key = secrets_.DeviceKey();
        // One browser's cookies, made as a right sign-in makes them.
        for (const std::string name : {"alice", "bob"})
            devices_[name] = http::DeviceCookieName(key, name) + "=" + http::NewDeviceCookieValue(key, name);
        clock_->ticks = 1'000'000;
        pages_.check_login = [this](std::string_view, std::string_view password) {
            ++checks_;
            return password == "right";
        };
        site_.logins.login_failed = [this](const http::LoginFailure& failure) {
            reported_.push_back(std::string(failure.peer) + " " + std::string(failure.user) + " " +
                                std::string(http::LoginFailureReasonText(failure.reason)));
        };
    }

    void Run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.user + " from " + step.peer);
            clock_->ticks += static_cast<std::uint64_t>(step.advance_ms_before);
            http::Request request;
            request.method = "GET";
            request.target = "/index.html";
            request.protocol = "HTTP/1.0";
            request.user = step.user;
            request.password = step.outcome == Outcome::kNoLogin ? ""
                               : step.right_password             ? "right"
                                                                 : "wrong";
            request.client_ip = step.peer;
            if (step.device == "valid") request.headers.push_back("Cookie: " + devices_.at(step.user));
            if (step.device == "other") request.headers.push_back("Cookie: " + devices_.at("bob"));
            if (step.device == "forged") request.headers.push_back("Cookie: " + devices_.at(step.user) + "0");
            http::ParseTarget(request);
            const int checks_before = checks_;
            const auto reported_before = reported_.size();
            const http::Response response = http::HandleRequest(std::move(request), site_, pages_);

            EXPECT_EQ(response.status, step.outcome == Outcome::kIn ? 200 : 401);
            EXPECT_EQ(response.delay_ms, step.delay_ms);
            // A refused attempt never reaches the password check.
            EXPECT_EQ(checks_ - checks_before, step.outcome == Outcome::kRefused ? 0 : 1);
            const std::string reason = step.outcome == Outcome::kWrong     ? "wrong-password"
                                       : step.outcome == Outcome::kRefused ? "throttled"
                                                                           : "";
            if (reason.empty()) {
                EXPECT_EQ(reported_.size(), reported_before);
            } else {
                ASSERT_EQ(reported_.size(), reported_before + 1);
                EXPECT_EQ(reported_.back(), step.peer + " " +
                                                (step.reported_as.empty() ? step.user : step.reported_as) +
                                                " " + reason);
            }
        }
    }

    testing_support::TempDir dir_;
    platform::Files files_;
    std::shared_ptr<testing_support::FakeClock> clock_ = std::make_shared<testing_support::FakeClock>();
    http::AuthSecrets secrets_{files_, (dir_.path() / "auth-secrets.ini").string(), clock_};
    std::map<std::string, std::string> devices_;  // user: "name=value" of the browser's device cookie
    text::LogList log_{1000};
    http::RequestSite site_{files_, dir_.str(), true, log_};
    // Three failures within a minute, to keep the sequences short.
    std::unique_ptr<http::LoginThrottle> throttle_;
    http_testing::TestPages pages_;
    int checks_ = 0;
    std::vector<std::string> reported_;
};

constexpr Outcome kIn = Outcome::kIn;
constexpr Outcome kWrong = Outcome::kWrong;
constexpr Outcome kNoLogin = Outcome::kNoLogin;
constexpr Outcome kRefused = Outcome::kRefused;

TEST_F(LoginThrottling, SequencesOfAttempts) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const std::string a = "192.0.2.1";
    const std::string b = "192.0.2.2";
    const std::string c = "192.0.2.3";
    const std::string d = "192.0.2.4";
    const Case cases[] = {
        {"wrong, wrong, right gets in",
         {{"alice", a, false, kWrong}, {"alice", a, false, kWrong}, {"alice", a, true, kIn}}},
        {"past the allowance even the right password is refused, each refusal waiting twice as long, up to "
         "30 s",
         {{"alice", a, false, kWrong},
          {"alice", a, false, kWrong},
          {"alice", a, false, kWrong},
          {"alice", a, true, kRefused, 1000},
          {"alice", a, false, kRefused, 2000},
          {"alice", a, true, kRefused, 4000},
          {"alice", a, true, kRefused, 8000},
          {"alice", a, true, kRefused, 16000},
          {"alice", a, true, kRefused, 30000},
          {"alice", a, true, kRefused, 30000}}},
        {"once the window has passed the right password works at once",
         {{"alice", a, false, kWrong},
          {"alice", a, false, kWrong},
          {"alice", a, false, kWrong},
          {"alice", a, true, kRefused, 1000, 59999},
          {"alice", a, true, kIn, 0, 1}}},
        {"the window runs from its first failure",
         {{"alice", a, false, kWrong},
          {"alice", a, false, kWrong, 0, 50000},
          {"alice", a, false, kWrong},
          {"alice", a, false, kRefused, 1000},
          {"alice", a, false, kWrong, 0, 10000},
          {"alice", a, true, kIn}}},
        {"many names from one address refuse that address past its own higher bound, for every name",
         {{"n1", a, false, kWrong},
          {"n2", a, false, kWrong},
          {"n3", a, false, kWrong},
          {"n4", a, false, kWrong},
          {"bob", a, true, kIn},
          {"n5", a, false, kWrong},
          {"bob", a, true, kRefused, 1000},
          {"n6", a, false, kRefused, 2000},
          {"bob", b, true, kIn}}},
        {"one name from many addresses refuses that name, from every address",
         {{"alice", a, false, kWrong},
          {"alice", b, false, kWrong},
          {"alice", c, false, kWrong},
          {"alice", d, true, kRefused, 1000},
          {"bob", d, true, kIn}}},
        {"names are counted without regard to case",
         {{"ALICE", a, false, kWrong},
          {"alice", b, false, kWrong},
          {"Alice", c, false, kWrong},
          {"alice", d, true, kRefused, 1000}}},
        {"a name is counted and reported as the login takes it: cut at 80 characters and trimmed",
         {{"alice" + std::string(75, ' ') + "one tail", a, false, kWrong, 0, 0, "alice"},
          {"alice" + std::string(75, ' ') + "another", b, false, kWrong, 0, 0, "alice"},
          {"alice\t\t", c, false, kWrong, 0, 0, "alice"},
          {"ALICE" + std::string(76, ' '), d, true, kRefused, 1000, 0, "ALICE"}}},
        {"a request without credentials is no attempt",
         {{"", a, false, kNoLogin},
          {"", a, false, kNoLogin},
          {"", a, false, kNoLogin},
          {"", a, false, kNoLogin},
          {"alice", a, true, kIn}}},
        {"a wrong password under another name counts for the address only",
         {{"alice", a, false, kWrong},
          {"alice", a, false, kWrong},
          {"bob", a, false, kWrong},
          {"alice", b, true, kIn},
          {"carol", a, true, kIn}}},
        {"a locked name still lets in the browser that holds its device cookie, from any address",
         {{"alice", a, false, kWrong},
          {"alice", b, false, kWrong},
          {"alice", c, false, kWrong},
          {"alice", d, true, kRefused, 1000},
          {"alice", d, true, kIn, 0, 0, "", "valid"},
          {"alice", a, true, kIn, 0, 0, "", "valid"}}},
        {"a device cookie of another name, or a forged one, is no device cookie",
         {{"alice", a, false, kWrong},
          {"alice", b, false, kWrong},
          {"alice", c, false, kWrong},
          {"alice", d, true, kRefused, 1000, 0, "", "other"},
          {"alice", d, true, kRefused, 2000, 0, "", "forged"}}},
        {"a device's own failures count for it alone, and past its allowance it counts as none",
         {{"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", b, true, kIn},
          {"alice", a, true, kIn},
          {"alice", a, true, kIn, 0, 0, "", "valid"}}},
        {"the device's failures past its allowance count for the name",
         {{"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", a, false, kWrong, 0, 0, "", "valid"},
          {"alice", b, true, kRefused, 1000}}},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.name);
        throttle_ = std::make_unique<http::LoginThrottle>(http::LoginThrottleSettings{3, 60, 5}, clock_);
        site_.logins.throttle = throttle_.get();
        clock_->ticks += 10'000'000;
        Run(c_.steps);
    }
}

// A browser that changed its password sends the old one for the style sheet, scripts and images of
// the answer page: those are served without a login, and never count.
TEST_F(LoginThrottling, WebRootFilesForABrowserWithAnOldLoginNeverCount) {
    dir_.Write("corvane.css", "body {}");
    dir_.Write("logo.svg", "<svg/>");
    throttle_ = std::make_unique<http::LoginThrottle>(http::LoginThrottleSettings{3, 60, 5}, clock_);
    site_.logins.throttle = throttle_.get();
    const auto get = [&](std::string target, std::string password) {
        http::Request request;
        request.method = "GET";
        request.target = std::move(target);
        request.protocol = "HTTP/1.0";
        request.user = "alice";
        request.password = std::move(password);
        request.client_ip = "192.0.2.1";
        http::ParseTarget(request);
        return http::HandleRequest(std::move(request), site_, pages_).status;
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(get("/corvane.css", "old"), 200);
        EXPECT_EQ(get("/logo.svg", "old"), 200);
    }
    EXPECT_EQ(checks_, 0);
    EXPECT_TRUE(reported_.empty());
    EXPECT_EQ(get("/index.html", "right"), 200);
    // A page of the web root still needs the login, and a wrong one counts.
    EXPECT_EQ(get("/index.html", "old"), 401);
    EXPECT_EQ(reported_.size(), 1u);
}

TEST(LoginThrottle, MemoryStaysBoundedUnderAFloodOfNewNamesAndAddresses) {
    auto clock = std::make_shared<testing_support::FakeClock>();
    http::LoginThrottle throttle({5, 300}, clock, 100);
    for (int i = 0; i < 10000; ++i) {
        clock->ticks += 1;
        throttle.RecordFailure("user" + std::to_string(i),
                               "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        ASSERT_LE(throttle.Remembered(), 200u);
    }
    // Past the window, the next failure lets every old entry go.
    clock->ticks += 300'000;
    throttle.RecordFailure("alice", "192.0.2.1");
    EXPECT_EQ(throttle.Remembered(), 2u);
}

}  // namespace
