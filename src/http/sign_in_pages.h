// What the sign-in shows between the markers of the web root's signin.html: the sign-in form, the
// prompt for the second factor, its enrolment and the recovery codes. The enrolment's own part is
// shared with the settings page, where a user turns the second factor on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace http {

inline constexpr std::string_view kSignInPath = "/signin";
inline constexpr std::string_view kSignInTemplate = "signin.html";

// The sign-in form; next is where a right login goes (the address that was asked for), message
// a reason shown above the form (escaped here), user the name typed before.
std::string SignInFormHtml(std::string_view next, std::string_view message = {}, std::string_view user = {});

// The prompt for the code of the second factor of a sign-in that got its password right.
std::string SecondFactorPromptHtml(std::string_view pending, std::string_view message = {});

// The enrolment a sign-in asks for (RequireSecondFactor) before its session.
std::string SignInEnrolmentHtml(std::string_view pending, std::string_view user, std::string_view secret,
                                std::string_view message = {});

// The recovery codes, shown once, and the way on to next.
std::string RecoveryCodesHtml(const std::vector<std::string>& codes, std::string_view next);

// The "otpauth://totp/..." address of a secret (its bytes) for an authenticator app.
std::string OtpAuthUri(std::string_view user, std::string_view secret);

// The fields of an enrolment inside a form: the key as Base32 text, its otpauth link, the QR code
// (web/qrcode.js draws it from the link) and the input for the code that confirms it.
std::string EnrolmentFieldsHtml(std::string_view user, std::string_view secret);

// "ABCD EFGH ..." : the Base32 key in groups of four, as people read it out and type it.
std::string GroupedBase32(std::string_view secret);

}  // namespace http
