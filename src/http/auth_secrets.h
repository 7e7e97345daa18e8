// The sign-in's secrets in one file beside http.ini (AuthSecretsFile): the key that signs device
// cookies, and each user's second factor: the TOTP secret and the hashes of the unused recovery
// codes (salted SHA-256; the codes themselves are shown once and never stored). The file is
// rewritten whole through a private temporary file, so it is the server's account's alone (POSIX
// mode 0600; on Windows that account and the Administrators) and never torn.
//
//   ; comment
//   [Server]
//   DeviceKey=<64 hexadecimal digits>
//   [User ALICE]
//   Secret=<Base32>
//   Recovery=<salt>:<hash>      (one line per unused code, both hexadecimal)
//   [Tokens alice]
//   Token=<id>:<hash>           (one line per API token: its id, and SHA-256 of its secret part)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/result.h"

namespace http {

inline constexpr int kRecoveryCodes = 10;

class AuthSecrets {
public:
    AuthSecrets(const platform::Files& files, std::string path, std::shared_ptr<const platform::Clock> clock);

    // Reads the file and writes it back privately; a missing one starts with a new device key.
    // A file that exists but cannot be read or understood leaves the store unusable, and the
    // failure's text is returned: no sign-in may pass a second factor because its file is gone.
    std::optional<std::string> Load();
    bool Usable() const;

    std::string DeviceKey() const;
    bool HasSecondFactor(std::string_view user) const;

    // Stores the secret (its bytes) for user with ten new recovery codes, which it returns to be
    // shown once, as "xxxxx-xxxxx".
    platform::Result<std::vector<std::string>> TurnOn(std::string_view user, std::string_view secret);
    platform::Result<void> TurnOff(std::string_view user);

    // Whether code is user's TOTP code of this step or the one before or after, not used before,
    // or one of user's recovery codes, which it uses up (the file is rewritten).
    bool CheckCode(std::string_view user, std::string_view code);
    // Whether code is the code of a secret not stored yet, of this step or the one before or
    // after: the enrolment's proof that the app took it.
    bool ConfirmsSecret(std::string_view secret, std::string_view code) const;

    // API tokens: "<id>.<secret>", the id 16 hexadecimal digits and the secret 256 random bits in
    // 64; only the secret's SHA-256 is stored. MakeToken returns the token, to be shown once.
    platform::Result<std::string> MakeToken(std::string_view user);
    platform::Result<void> RevokeToken(std::string_view user, std::string_view id);
    std::vector<std::string> TokenIds(std::string_view user) const;
    // The user whose token it is, as it was made for them; none for a token revoked or never made.
    std::optional<std::string> TokenUser(std::string_view token) const;

    // Text of the file for a store of these users, as Load reads it.
    std::string FileText() const;

private:
    struct SecondFactor {
        std::string secret;
        std::vector<std::string> recovery;  // "salt:hash"
        std::uint64_t last_step = 0;        // the step of the last code taken: a code is taken once
    };

    platform::Result<void> Save() const;  // with the lock held

    const platform::Files& files_;
    const std::string path_;
    const std::shared_ptr<const platform::Clock> clock_;
    mutable std::mutex mutex_;
    bool usable_ = false;
    std::string device_key_;
    std::map<std::string, SecondFactor> users_;  // by upper-cased name
    struct Token {
        std::string user;  // as the token was made for them
        std::string hash;  // hexadecimal SHA-256 of the secret part
    };
    std::map<std::string, Token> tokens_;  // by id
};

// The Unix time of a local time with its offset from UTC.
std::int64_t UnixSeconds(const platform::LocalTime& time);

// A recovery code as its hash compares it: letters in lower case, blanks and hyphens left out.
std::string NormalRecoveryCode(std::string_view code);

}  // namespace http
