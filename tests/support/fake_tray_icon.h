// A notification area that records the shell requests it gets, for tests of the tray icon's rules.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/tray_icon.h"

namespace testing_support {

class FakeTrayIcon final : public platform::TrayIcon {
public:
    explicit FakeTrayIcon(platform::TrayIconEvents events_in = {}) : events(std::move(events_in)) {}

    bool Add(std::string_view tip) override {
        requests.push_back("add " + std::string(tip));
        if (shell_accepts) shown = true;
        return shell_accepts;
    }
    bool ModifyTip(std::string_view tip) override {
        requests.push_back("tip " + std::string(tip));
        return shown;
    }
    bool ShowBalloon(std::string_view text, std::string_view title, int timeout_ms) override {
        requests.push_back("balloon " + std::string(text) + "|" + std::string(title) + "|" +
                           std::to_string(timeout_ms));
        return shown;
    }
    bool Delete() override {
        requests.push_back("delete");
        const bool was = shown;
        shown = false;
        return was;
    }
    void StartTimer(platform::TrayTimer timer, int milliseconds) override { timers[timer] = milliseconds; }
    void StopTimer(platform::TrayTimer timer) override { timers.erase(timer); }
    int DoubleClickTimeMs() const override { return 500; }
    bool BalloonCapable() const override { return balloon_capable; }
    void OpenMenu(const std::vector<platform::TrayMenuItem>& items) override {
        opened_menus.push_back(items);
    }

    // Fires a running timer as the message loop would; false when it is not running.
    bool Fire(platform::TrayTimer timer) {
        if (!timers.count(timer)) return false;
        events.timer_elapsed(timer);
        return true;
    }

    platform::TrayIconEvents events;
    bool shell_accepts = true;
    bool balloon_capable = true;
    bool shown = false;  // what the notification area shows
    std::vector<std::string> requests;
    std::map<platform::TrayTimer, int> timers;  // the running ones and their intervals
    std::vector<std::vector<platform::TrayMenuItem>> opened_menus;
};

}  // namespace testing_support
