// The sign-in's secrets.
#include "http/auth_secrets.h"

#include "crypto/base32.h"
#include "crypto/constant_time.h"
#include "crypto/digest.h"
#include "crypto/totp.h"
#include "http/sessions.h"
#include "platform/random.h"
#include "text/civil_date.h"
#include "text/control_characters.h"
#include "text/text.h"

namespace http {
namespace {

constexpr std::size_t kDeviceKeyBytes = 32;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kRecoveryCodeLetters = 10;
constexpr std::size_t kTokenIdDigits = 16;
constexpr std::size_t kTokenSecretBytes = 32;

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (const char c : hex.substr(i, 2)) {
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= c - '0';
            } else if (c >= 'a' && c <= 'f') {
                value |= c - 'a' + 10;
            } else {
                return std::nullopt;
            }
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string RecoveryHash(std::string_view salt, std::string_view code) {
    return crypto::ToHex(crypto::DigestBytes(crypto::Sha256(std::string(salt) + NormalRecoveryCode(code))));
}

bool IsWellFormedRecovery(std::string_view entry) {
    const auto split = text::SplitAt(entry, ':');
    return split.found && split.before.size() == kSaltBytes * 2 && split.after.size() == 64 &&
           FromHex(split.before) && FromHex(split.after);
}

}  // namespace

std::int64_t UnixSeconds(const platform::LocalTime& time) {
    const std::int64_t days = text::DaysFromCivil({time.year, time.month, time.day});
    return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second -
           static_cast<std::int64_t>(time.utc_offset_minutes) * 60;
}

std::string NormalRecoveryCode(std::string_view code) {
    std::string normal;
    for (const char c : code) {
        if (c == ' ' || c == '-') continue;
        normal += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normal;
}

AuthSecrets::AuthSecrets(const platform::Files& files, std::string path,
                         std::shared_ptr<const platform::Clock> clock)
    : files_(files), path_(std::move(path)), clock_(std::move(clock)) {}

std::optional<std::string> AuthSecrets::Load() {
    std::lock_guard lock(mutex_);
    usable_ = false;
    device_key_.clear();
    users_.clear();
    tokens_.clear();
    const platform::Result<std::string> read = files_.ReadFile(path_);
    if (!read.ok() && !read.Failed(platform::ErrorKind::kNotFound)) return platform::Describe(read.Error());
    if (read.ok()) {
        std::string section;
        int number = 0;
        for (const std::string& raw : text::SplitLines(read.Value())) {
            ++number;
            const std::string_view line = text::TrimView(raw);
            const std::string where = "Line " + std::to_string(number) + " of " + path_;
            if (line.empty() || line.front() == ';') continue;
            if (line.front() == '[') {
                if (line.back() != ']') return where + " is no section.";
                section = text::Trim(line.substr(1, line.size() - 2));
                continue;
            }
            const auto split = text::SplitAt(line, '=');
            if (!split.found) return where + " is no key=value.";
            const std::string key = text::Trim(split.before);
            const std::string value = text::Trim(split.after);
            if (section == "Server" && key == "DeviceKey") {
                const auto bytes = FromHex(value);
                if (!bytes || bytes->size() != kDeviceKeyBytes) return where + " holds no device key.";
                device_key_ = *bytes;
            } else if (section.starts_with("Tokens ") && section.size() > 7 && key == "Token") {
                const auto token = text::SplitAt(value, ':');
                if (!token.found || token.before.size() != kTokenIdDigits || !FromHex(token.before) ||
                    token.after.size() != 64 || !FromHex(token.after))
                    return where + " holds no token's hash.";
                tokens_[std::string(token.before)] = {section.substr(7), std::string(token.after)};
            } else if (section.starts_with("User ") && section.size() > 5) {
                SecondFactor& factor = users_[text::ToUpper(section.substr(5))];
                if (key == "Secret") {
                    const auto secret = crypto::DecodeBase32(value);
                    if (!secret || secret->empty()) return where + " holds no secret.";
                    factor.secret = *secret;
                } else if (key == "Recovery") {
                    if (!IsWellFormedRecovery(value)) return where + " holds no recovery code's hash.";
                    factor.recovery.push_back(value);
                } else {
                    return where + " has an unknown key.";
                }
            } else {
                return where + " has an unknown key.";
            }
        }
        for (const auto& [user, factor] : users_) {
            if (factor.secret.empty()) return "The user " + user + " of " + path_ + " has no secret.";
        }
    }
    if (device_key_.empty()) {
        platform::Result<std::string> key = platform::SystemRandomBytes(kDeviceKeyBytes);
        if (!key.ok()) return platform::Describe(key.Error());
        device_key_ = key.Value();
    }
    // Written back at once: a new key is kept, and a file that others could read is theirs no more.
    if (platform::Result<void> saved = Save(); !saved.ok()) {
        device_key_.clear();
        users_.clear();
        return platform::Describe(saved.Error());
    }
    usable_ = true;
    return std::nullopt;
}

bool AuthSecrets::Usable() const {
    std::lock_guard lock(mutex_);
    return usable_;
}

std::string AuthSecrets::DeviceKey() const {
    std::lock_guard lock(mutex_);
    return device_key_;
}

bool AuthSecrets::HasSecondFactor(std::string_view user) const {
    std::lock_guard lock(mutex_);
    return users_.contains(text::ToUpper(user));
}

std::string AuthSecrets::FileText() const {
    std::string out =
        "; The sign-in secrets of Corvane web tools: the device cookies' key and the second factors.\r\n"
        "; Only the server's account may read this file.\r\n[Server]\r\nDeviceKey=" +
        crypto::ToHex(device_key_) + "\r\n";
    for (const auto& [user, factor] : users_) {
        out += "[User " + user + "]\r\nSecret=" + crypto::EncodeBase32(factor.secret) + "\r\n";
        for (const std::string& recovery : factor.recovery)
            out += "Recovery=" + recovery + "\r\n";
    }
    std::map<std::string, std::string> token_lines;  // by user
    for (const auto& [id, token] : tokens_)
        token_lines[token.user] += "Token=" + id + ":" + token.hash + "\r\n";
    for (const auto& [user, lines] : token_lines)
        out += "[Tokens " + user + "]\r\n" + lines;
    return out;
}

platform::Result<void> AuthSecrets::Save() const {
    return files_.ReplacePrivateFileContents(path_, FileText());
}

platform::Result<std::vector<std::string>> AuthSecrets::TurnOn(std::string_view user,
                                                               std::string_view secret) {
    // The name heads a section of its own line.
    if (user.empty() || text::HoldsControlCharacter(user) || secret.empty())
        return platform::SystemError{platform::ErrorKind::kInvalidInput, 0,
                                     "No second factor for that name."};
    // The code that confirmed the key is of this step at the latest: it signs nobody in again.
    SecondFactor factor{std::string(secret), {}, crypto::TotpStep(UnixSeconds(clock_->Now()))};
    std::vector<std::string> codes;
    for (int i = 0; i < kRecoveryCodes; ++i) {
        platform::Result<std::string> random =
            platform::SystemRandomBytes(kRecoveryCodeLetters * 5 / 8 + kSaltBytes);
        if (!random.ok()) return std::move(random).Error();
        std::string letters =
            crypto::EncodeBase32(std::string_view(random.Value()).substr(0, kRecoveryCodeLetters * 5 / 8));
        letters = NormalRecoveryCode(letters);
        const std::string code = letters.substr(0, 5) + "-" + letters.substr(5, 5);
        const std::string salt = random.Value().substr(kRecoveryCodeLetters * 5 / 8);
        factor.recovery.push_back(crypto::ToHex(salt) + ":" + RecoveryHash(salt, code));
        codes.push_back(code);
    }
    std::lock_guard lock(mutex_);
    if (!usable_)
        return platform::SystemError{platform::ErrorKind::kOther, 0, "The secrets file could not be read."};
    const std::string key = text::ToUpper(user);
    const auto previous = users_.find(key);
    std::optional<SecondFactor> kept;
    if (previous != users_.end()) kept = previous->second;
    users_[key] = std::move(factor);
    if (platform::Result<void> saved = Save(); !saved.ok()) {
        if (kept) {
            users_[key] = *kept;
        } else {
            users_.erase(key);
        }
        return std::move(saved).Error();
    }
    return codes;
}

platform::Result<void> AuthSecrets::TurnOff(std::string_view user) {
    std::lock_guard lock(mutex_);
    const auto found = users_.find(text::ToUpper(user));
    if (found == users_.end()) return {};
    const SecondFactor kept = found->second;
    users_.erase(found);
    if (platform::Result<void> saved = Save(); !saved.ok()) {
        users_[text::ToUpper(user)] = kept;
        return saved;
    }
    return {};
}

platform::Result<std::string> AuthSecrets::MakeToken(std::string_view user) {
    if (user.empty() || text::HoldsControlCharacter(user))
        return platform::SystemError{platform::ErrorKind::kInvalidInput, 0, "No token for that name."};
    platform::Result<std::string> random =
        platform::SystemRandomBytes(kTokenIdDigits / 2 + kTokenSecretBytes);
    if (!random.ok()) return std::move(random).Error();
    const std::string id = crypto::ToHex(std::string_view(random.Value()).substr(0, kTokenIdDigits / 2));
    const std::string secret = crypto::ToHex(std::string_view(random.Value()).substr(kTokenIdDigits / 2));
    std::lock_guard lock(mutex_);
    if (!usable_)
        return platform::SystemError{platform::ErrorKind::kOther, 0, "The secrets file could not be read."};
    tokens_[id] = {std::string(user), crypto::ToHex(crypto::DigestBytes(crypto::Sha256(secret)))};
    if (platform::Result<void> saved = Save(); !saved.ok()) {
        tokens_.erase(id);
        return std::move(saved).Error();
    }
    return id + "." + secret;
}

platform::Result<void> AuthSecrets::RevokeToken(std::string_view user, std::string_view id) {
    std::lock_guard lock(mutex_);
    const auto found = tokens_.find(std::string(id));
    if (found == tokens_.end() || !text::EqualsIgnoreCase(found->second.user, user)) return {};
    const Token kept = found->second;
    tokens_.erase(found);
    if (platform::Result<void> saved = Save(); !saved.ok()) {
        tokens_[std::string(id)] = kept;
        return saved;
    }
    return {};
}

std::vector<std::string> AuthSecrets::TokenIds(std::string_view user) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& [id, token] : tokens_)
        if (text::EqualsIgnoreCase(token.user, user)) ids.push_back(id);
    return ids;
}

std::optional<std::string> AuthSecrets::TokenUser(std::string_view token) const {
    const auto split = text::SplitAt(token, '.');
    if (!split.found || split.after.empty()) return std::nullopt;
    const std::string hash = crypto::ToHex(crypto::DigestBytes(crypto::Sha256(split.after)));
    std::lock_guard lock(mutex_);
    const auto found = tokens_.find(std::string(split.before));
    if (found == tokens_.end() || !crypto::ConstantTimeEquals(found->second.hash, hash)) return std::nullopt;
    return found->second.user;
}

bool AuthSecrets::ConfirmsSecret(std::string_view secret, std::string_view code) const {
    const std::string typed = text::Trim(code);
    return !secret.empty() && typed.size() == static_cast<std::size_t>(crypto::kTotpDigits) &&
           crypto::MatchTotp(secret, typed, UnixSeconds(clock_->Now())).has_value();
}

bool AuthSecrets::CheckCode(std::string_view user, std::string_view code) {
    const std::string typed = text::Trim(code);
    if (typed.empty()) return false;
    const std::int64_t now = UnixSeconds(clock_->Now());
    std::lock_guard lock(mutex_);
    const auto found = users_.find(text::ToUpper(user));
    if (!usable_ || found == users_.end()) return false;
    SecondFactor& factor = found->second;
    if (typed.size() == crypto::kTotpDigits) {
        const auto step = crypto::MatchTotp(factor.secret, typed, now);
        if (!step || *step <= factor.last_step) return false;
        factor.last_step = *step;
        return true;
    }
    // Every hash is compared, so the time says nothing of which code was near.
    std::optional<std::size_t> matched;
    for (std::size_t i = 0; i < factor.recovery.size(); ++i) {
        const auto split = text::SplitAt(factor.recovery[i], ':');
        const std::string salt = FromHex(split.before).value_or("");
        if (crypto::ConstantTimeEquals(RecoveryHash(salt, typed), split.after) && !matched) matched = i;
    }
    if (!matched) return false;
    const std::string used = factor.recovery[*matched];
    factor.recovery.erase(factor.recovery.begin() + static_cast<std::ptrdiff_t>(*matched));
    // A code that could not be struck from the file stays good, but is not taken now.
    if (!Save().ok()) {
        factor.recovery.insert(factor.recovery.begin() + static_cast<std::ptrdiff_t>(*matched), used);
        return false;
    }
    return true;
}

}  // namespace http
