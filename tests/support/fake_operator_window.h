// An operator window that remembers what it was told to show, for tests of the desktop front end;
// a test raises its events by calling them.
#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/operator_window.h"

namespace testing_support {

class FakeOperatorWindow final : public host::OperatorWindow {
public:
    using Control = host::OperatorControl;

    explicit FakeOperatorWindow(host::OperatorWindowEvents events_in) : events(std::move(events_in)) {}

    void SetCaption(std::string_view text) override { caption = text; }
    void SetStatusText(std::string_view text) override { status_text = text; }
    void SetText(Control field, std::string_view text) override { texts[field] = text; }
    void SetChecked(Control box, bool value) override { checked[box] = value; }
    void SetEnabled(Control control, bool value) override { enabled[control] = value; }
    void UpdateLog(host::OperatorLog log, const host::LogListUpdate& update, int keep) override {
        auto& lines = logs[log];
        if (update.reset) lines.clear();
        lines.insert(lines.end(), update.lines.begin(), update.lines.end());
        while (lines.size() > static_cast<std::size_t>(keep))
            lines.erase(lines.begin());
        ++log_updates;
    }
    void Show() override {
        visible = true;
        ++shows;
    }
    void Hide() override { visible = false; }
    void Wake() override { wakes.fetch_add(1); }
    void StartTimer(int milliseconds) override { timers.push_back(milliseconds); }
    int RunMessageLoop() override { return quit_code.value_or(-1); }
    void Quit(int code) override { quit_code = code; }

    // Raises the events of a wake and of a timer, as the message loop would.
    void DeliverWake() { events.woken(); }
    void DeliverTimer() { events.timer_elapsed(); }

    host::OperatorWindowEvents events;
    std::string caption;
    std::string status_text;
    std::map<Control, std::string> texts;
    std::map<Control, bool> checked;
    std::map<Control, bool> enabled;
    std::map<host::OperatorLog, std::vector<std::string>> logs;
    int log_updates = 0;
    bool visible = false;
    int shows = 0;
    std::atomic<int> wakes{0};
    std::vector<int> timers;
    std::optional<int> quit_code;
};

}  // namespace testing_support
