// The reload message: checked against the Maiser password, carried out, and deleted either way.
#include "reload_watcher.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "text/text.h"

namespace standin {
namespace {

constexpr std::size_t kMaxMaiserPassword = 78;
constexpr std::string_view kPasswordCommand = "PASSWORD ";

// The first line of the Maiser password file, as the server takes it; empty when there is none.
std::string MaiserPassword(const platform::Files& files, const corvane::CorvaneSettings& settings) {
    if (settings.MaiserPasswordFile.empty()) return {};
    const platform::Result<std::string> contents = files.ReadFile(settings.MaiserPasswordFile);
    if (!contents.ok()) return {};
    const auto lines = text::SplitLines(contents.Value());
    return lines.empty() ? std::string() : text::CutTo(text::TrimView(lines.front()), kMaxMaiserPassword);
}

std::size_t CountUsers(const platform::Files& files, const corvane::CorvaneSettings& settings) {
    const auto lines =
        text::SplitLines(files.ReadFile(InFolder(settings.MailboxRoot, "CMAIL.USR")).ValueOr({}));
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const std::string& line) { return !text::TrimView(line).empty(); }));
}

}  // namespace

ReloadWatcher::ReloadWatcher(const platform::Files& files, const Installation& installation, CoreLog& log)
    : files_(files), installation_(installation), log_(log), thread_([this] { Run(); }) {}

ReloadWatcher::~ReloadWatcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ReloadWatcher::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        CheckQueue();
        lock.lock();
        wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
    }
}

void ReloadWatcher::CheckQueue() {
    const corvane::CorvaneSettings& settings = installation_.settings;
    const std::string message_file = settings.MailQueueDir + "\\reload.101";
    const platform::Result<std::string> contents = files_.ReadFile(message_file);
    if (!contents.ok()) return;

    const auto lines = text::SplitLines(contents.Value());
    const auto password_line = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return text::StartsWithIgnoreCase(line, kPasswordCommand);
    });
    const std::string given = password_line == lines.end()
                                  ? std::string()
                                  : text::Trim(password_line->substr(kPasswordCommand.size()));
    const std::string expected = MaiserPassword(files_, settings);
    const bool reload = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return text::EqualsIgnoreCase(text::TrimView(line), "RELOAD USERS");
    });

    if (expected.empty() || given != expected) {
        log_.Write("Maiser: reload.101 refused, wrong password");
    } else if (!reload) {
        log_.Write("Maiser: reload.101 holds no command");
    } else {
        log_.Write("Maiser: users reloaded, " + std::to_string(CountUsers(files_, settings)) + " users");
    }

    std::error_code error;
    const auto native = files_.NativePath(message_file);
    if (!native || !std::filesystem::remove(*native, error))
        log_.Write("Maiser: cannot delete reload.101 " + error.message());
}

}  // namespace standin
