// The sign-in's pieces apart from a browser: the form token in forms, where a sign-in may go next,
// sessions, device cookies and the secrets file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crypto/totp.h"
#include "http/auth_secrets.h"
#include "http/cookies.h"
#include "http/device_cookie.h"
#include "http/form_tokens.h"
#include "http/sessions.h"
#include "http/sign_in.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

constexpr std::string_view kField = "<input type=\"hidden\" name=\"formtoken\" value=\"t&amp;k\">";

TEST(FormTokens, GoIntoEveryFormSentToThisServerAndNoOther) {
    const struct {
        std::string html;
        std::string expected;  // "@" stands for the token's field
    } cases[] = {
        {"<form method=\"POST\">x</form>", "<form method=\"POST\">@x</form>"},
        {"<FORM>a</FORM><form action=\"/\">b</form>", "<FORM>@a</FORM><form action=\"/\">@b</form>"},
        {"<form action='?action=tools'>", "<form action='?action=tools'>@"},
        {"<form title=\"a > b\" action=/signin>", "<form title=\"a > b\" action=/signin>@"},
        {"<form action=\"http://evil.example/\">", "<form action=\"http://evil.example/\">"},
        {"<form action=\"//evil.example/\">", "<form action=\"//evil.example/\">"},
        {"<form action=\"/\\evil.example/\">", "<form action=\"/\\evil.example/\">"},
        {"<formula>", "<formula>"},
        {"<form", "<form"},
        {"no form", "no form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        std::string expected = c.expected;
        for (std::size_t at; (at = expected.find('@')) != std::string::npos;)
            expected.replace(at, 1, kField);
        EXPECT_EQ(http::WithFormTokens(c.html, "t&k"), expected);
    }
    EXPECT_EQ(http::WithFormTokens("<form>", ""), "<form>");
}

TEST(SafeNext, StaysOnThisServer) {
    const struct {
        std::string next;
        std::string kept;
    } cases[] = {
        {"/?action=mailbox&service=forward", "/?action=mailbox&service=forward"},
        {"/corvane.css", "/corvane.css"},
        {"", "/"},
        {"http://evil.example/", "/"},
        {"//evil.example/", "/"},
        {"/\\evil.example/", "/"},
        {"/a\\b", "/"},
        {"/\r\nSet-Cookie: x=1", "/"},
        {"/ a", "/"},
        {"/signin?x=1", "/"},
        {"/logout", "/"},
        {"/" + std::string(3000, 'a'), "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        EXPECT_EQ(http::SafeNext(c.next), c.kept);
    }
}

TEST(Cookies, AreHttpOnlyStrictAndOverHttpsSecureUnderTheHostPrefix) {
    EXPECT_EQ(http::SetCookieLine(http::CookieName("s", false), "v", false, -1),
              "Set-Cookie: s=v; Path=/; HttpOnly; SameSite=Strict");
    EXPECT_EQ(http::SetCookieLine(http::CookieName("s", true), "v", true, 0),
              "Set-Cookie: __Host-s=v; Path=/; Max-Age=0; HttpOnly; SameSite=Strict; Secure");
    http::Request request;
    request.headers = {"Cookie: a=1; s=2", "Cookie: s=3"};
    EXPECT_EQ(http::CookieValue(request, "s"), "2");
    EXPECT_EQ(http::CookieValue(request, "b"), std::nullopt);
}

class Sessions : public ::testing::Test {
protected:
    std::shared_ptr<testing_support::FakeClock> clock_ = std::make_shared<testing_support::FakeClock>();
    http::SessionStore store_{{30, 120}, clock_};
    static constexpr std::uint64_t kMinute = 60'000;
};

TEST_F(Sessions, EndWhenIdleWhenOldAtSignOutAndAtAnotherSessionsPasswordChange) {
    const auto alice = store_.Open("alice");
    ASSERT_EQ(alice.cookie_value.size(), 64u);      // 256 bits
    EXPECT_NE(alice.view.key, alice.cookie_value);  // the store keeps a hash
    EXPECT_EQ(store_.Find(alice.cookie_value)->user, "alice");
    EXPECT_EQ(store_.Find(alice.cookie_value)->form_token, alice.view.form_token);
    std::string forged = alice.cookie_value;
    forged[0] = forged[0] == '0' ? '1' : '0';  // one digit off, whatever the random value began with
    EXPECT_EQ(store_.Find(forged), std::nullopt);

    // Used every 29 minutes it lives on, up to its lifetime.
    for (int i = 0; i < 4; ++i) {
        clock_->ticks += 29 * kMinute;
        ASSERT_TRUE(store_.Find(alice.cookie_value)) << i;
    }
    clock_->ticks += 5 * kMinute;
    EXPECT_FALSE(store_.Find(alice.cookie_value)) << "past its lifetime";

    const auto idle = store_.Open("bob");
    clock_->ticks += 30 * kMinute;
    EXPECT_FALSE(store_.Find(idle.cookie_value)) << "idle too long";

    const auto kept = store_.Open("carol");
    const auto other = store_.Open("CAROL");
    const auto someone = store_.Open("dave");
    store_.EndOthers("Carol", kept.view.key);
    EXPECT_TRUE(store_.Find(kept.cookie_value));
    EXPECT_FALSE(store_.Find(other.cookie_value));
    EXPECT_TRUE(store_.Find(someone.cookie_value));
    store_.End(kept.view.key);
    EXPECT_FALSE(store_.Find(kept.cookie_value));
}

TEST(DeviceCookies, AreGoodForTheirOwnNameAndKeyAlone) {
    const std::string key(32, 'k');
    const std::string value = http::NewDeviceCookieValue(key, "alice");
    const auto id = http::VerifiedDeviceId(key, "ALICE", value);
    ASSERT_TRUE(id);
    EXPECT_NE(http::NewDeviceCookieValue(key, "alice"), value) << "each device its own id";
    EXPECT_EQ(http::VerifiedDeviceId(key, "bob", value), std::nullopt);
    EXPECT_EQ(http::VerifiedDeviceId(std::string(32, 'x'), "alice", value), std::nullopt);
    std::string tampered = value;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_EQ(http::VerifiedDeviceId(key, "alice", tampered), std::nullopt);
    EXPECT_EQ(http::VerifiedDeviceId(key, "alice", ""), std::nullopt);
    EXPECT_EQ(http::DeviceCookieName(key, "alice"), http::DeviceCookieName(key, "ALICE"));
    EXPECT_EQ(http::DeviceCookieName(key, "alice").find("alice"), std::string::npos);
}

class Secrets : public ::testing::Test {
protected:
    Secrets() { clock_->SetDate(2027, 1, 4, 12, 0, 0); }
    std::string Path() const { return (dir_.path() / "auth-secrets.ini").string(); }
    std::uint64_t Step() const { return crypto::TotpStep(http::UnixSeconds(clock_->now)); }

    testing_support::TempDir dir_;
    platform::Files files_;
    std::shared_ptr<testing_support::FakeClock> clock_ = std::make_shared<testing_support::FakeClock>();
};

TEST_F(Secrets, KeepASecondFactorPrivatelyTakeEachCodeOnceAndSurviveAReload) {
    http::AuthSecrets secrets(files_, Path(), clock_);
    ASSERT_EQ(secrets.Load(), std::nullopt);
    ASSERT_TRUE(secrets.Usable());
    EXPECT_EQ(secrets.DeviceKey().size(), 32u);
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(Path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    const std::string secret = "12345678901234567890";
    EXPECT_FALSE(secrets.ConfirmsSecret(secret, "000000"));
    EXPECT_TRUE(secrets.ConfirmsSecret(secret, crypto::TotpCode(secret, Step())));
    const auto codes = secrets.TurnOn("alice", secret);
    ASSERT_TRUE(codes.ok());
    ASSERT_EQ(codes.Value().size(), 10u);
    const std::string file = testing_support::ReadWholeFile(Path());
    EXPECT_EQ(file.find(codes.Value()[0]), std::string::npos) << "recovery codes are stored as hashes";

    // One step of drift; the code that confirmed the key, a code once taken, or an older one is
    // refused.
    EXPECT_FALSE(secrets.CheckCode("alice", crypto::TotpCode(secret, Step())));
    EXPECT_FALSE(secrets.CheckCode("alice", crypto::TotpCode(secret, Step() + 2)));
    EXPECT_TRUE(secrets.CheckCode("ALICE", crypto::TotpCode(secret, Step() + 1)));
    EXPECT_FALSE(secrets.CheckCode("alice", crypto::TotpCode(secret, Step() + 1)));
    EXPECT_FALSE(secrets.CheckCode("alice", crypto::TotpCode(secret, Step())));
    EXPECT_FALSE(secrets.CheckCode("bob", crypto::TotpCode(secret, Step())));

    // A recovery code, as typed, signs in once.
    std::string typed = codes.Value()[3];
    for (char& c : typed)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(secrets.CheckCode("alice", " " + typed + " "));
    EXPECT_FALSE(secrets.CheckCode("alice", codes.Value()[3]));

    http::AuthSecrets reloaded(files_, Path(), clock_);
    ASSERT_EQ(reloaded.Load(), std::nullopt);
    EXPECT_EQ(reloaded.DeviceKey(), secrets.DeviceKey());
    EXPECT_TRUE(reloaded.HasSecondFactor("alice"));
    EXPECT_FALSE(reloaded.CheckCode("alice", codes.Value()[3])) << "a used code stays used";
    EXPECT_TRUE(reloaded.CheckCode("alice", codes.Value()[4]));
    ASSERT_TRUE(reloaded.TurnOff("alice").ok());
    http::AuthSecrets after_turn_off(files_, Path(), clock_);
    ASSERT_EQ(after_turn_off.Load(), std::nullopt);
    EXPECT_FALSE(after_turn_off.HasSecondFactor("alice"));
}

TEST_F(Secrets, AFileThatCannotBeUnderstoodStopsEverySignIn) {
    for (const std::string& contents : std::vector<std::string>{
             "[Server]\nDeviceKey=12\n", "[User ALICE]\nRecovery=zz\n", "[User ALICE]\nSecret=\n",
             "garbage\n",
             "[User ALICE]\nRecovery=00000000000000000000000000000000:" + std::string(64, '0') + "\n"}) {
        SCOPED_TRACE(contents);
        dir_.Write("auth-secrets.ini", contents);
        http::AuthSecrets secrets(files_, Path(), clock_);
        EXPECT_NE(secrets.Load(), std::nullopt);
        EXPECT_FALSE(secrets.Usable());
        EXPECT_EQ(testing_support::ReadWholeFile(Path()), contents) << "the file is left for the operator";
        http::SignInSettings settings;
        settings.secrets = &secrets;
        EXPECT_TRUE(http::NeedsSecondFactor("anybody", "ADMIN", settings));
    }
}

TEST(SecondFactorRule, AsksItOfItsUsersAndOfThoseRequireSecondFactorNames) {
    testing_support::TempDir dir;
    platform::Files files;
    auto clock = std::make_shared<testing_support::FakeClock>();
    http::AuthSecrets secrets(files, (dir.path() / "s.ini").string(), clock);
    ASSERT_EQ(secrets.Load(), std::nullopt);
    ASSERT_TRUE(secrets.TurnOn("carol", "12345678901234567890").ok());
    http::SignInSettings settings;
    settings.secrets = &secrets;
    settings.require_second_factor = {"ALICE", "ADMINISTRATOR"};
    EXPECT_TRUE(http::NeedsSecondFactor("Alice", "ADMIN", settings));
    EXPECT_TRUE(http::NeedsSecondFactor("admin", "ADMIN", settings));
    EXPECT_TRUE(http::NeedsSecondFactor("carol", "ADMIN", settings));
    EXPECT_FALSE(http::NeedsSecondFactor("bob", "ADMIN", settings));
    EXPECT_FALSE(http::NeedsSecondFactor("bob", "", settings));
    settings.secrets = nullptr;
    EXPECT_FALSE(http::NeedsSecondFactor("alice", "ADMIN", settings));
}

}  // namespace
