// A window tree for tests: windows with classes, titles, ids, texts and check boxes, in the order
// they were added, with the messages sent to them recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace testing_support {

class FakeWindows final : public platform::WindowSystem {
public:
    struct Window {
        std::string class_name;
        std::string title;
        int id = 0;
        platform::WindowHandle parent = 0;
        std::string text;  // the text a dialog control gives
        bool enabled = true;
        int check_state = 0;
        std::vector<platform::WindowHandle> children;
    };

    // Adds a window (top-level when parent is 0) and returns its handle.
    platform::WindowHandle Add(std::string class_name, platform::WindowHandle parent = 0, int id = 0,
                               std::string title = "", std::string text = "") {
        const platform::WindowHandle handle = next_++;
        Window& window = windows_[handle];
        window.class_name = std::move(class_name);
        window.title = std::move(title);
        window.id = id;
        window.parent = parent;
        window.text = std::move(text);
        if (parent == 0) {
            top_level_.push_back(handle);
        } else {
            windows_[parent].children.push_back(handle);
        }
        return handle;
    }
    Window& operator[](platform::WindowHandle handle) { return windows_.at(handle); }

    std::vector<std::string> messages;  // "click HANDLE ID", "command HANDLE CODE"
    // False: a system where no program has windows, as POSIX.
    bool has_windows = true;
    bool HasWindows() const override { return has_windows; }
    // What the program behind the windows does with a menu command posted to it.
    std::function<void(platform::WindowHandle, int)> on_menu_command;

    platform::WindowHandle FindTopLevel(std::string_view class_name) override {
        for (const auto handle : top_level_) {
            if (windows_[handle].class_name == class_name) return handle;
        }
        return 0;
    }
    void EnumTopLevel(const Visit& visit) override {
        for (const auto handle : top_level_)
            visit(handle);
    }
    void EnumDescendants(platform::WindowHandle parent, const Visit& visit) override {
        if (!windows_.count(parent)) return;
        for (const auto child : windows_[parent].children) {
            visit(child);
            EnumDescendants(child, visit);
        }
    }
    std::string ClassName(platform::WindowHandle window, std::size_t max_chars) override {
        return windows_.count(window) ? windows_[window].class_name.substr(0, max_chars) : std::string();
    }
    std::string Title(platform::WindowHandle window, std::size_t max_chars) override {
        return windows_.count(window) ? windows_[window].title.substr(0, max_chars) : std::string();
    }
    int ControlId(platform::WindowHandle window) override {
        return windows_.count(window) ? windows_[window].id : 0;
    }
    platform::WindowHandle FirstChild(platform::WindowHandle window) override {
        if (!windows_.count(window) || windows_[window].children.empty()) return 0;
        return windows_[window].children.front();
    }
    platform::WindowHandle DialogItem(platform::WindowHandle dialog, int control_id) override {
        if (!windows_.count(dialog)) return 0;
        for (const auto child : windows_[dialog].children) {
            if (windows_[child].id == control_id) return child;
        }
        return 0;
    }
    std::string DialogItemText(platform::WindowHandle dialog, int control_id) override {
        const auto item = DialogItem(dialog, control_id);
        return item ? windows_[item].text : std::string();
    }
    bool IsEnabled(platform::WindowHandle window) override {
        return windows_.count(window) && windows_[window].enabled;
    }
    int ButtonCheckState(platform::WindowHandle dialog, int control_id) override {
        const auto item = DialogItem(dialog, control_id);
        return item ? windows_[item].check_state : 0;
    }
    void ClickButton(platform::WindowHandle dialog, int control_id) override {
        messages.push_back("click " + std::to_string(dialog) + " " + std::to_string(control_id));
    }
    void PostMenuCommand(platform::WindowHandle window, int code) override {
        messages.push_back("command " + std::to_string(window) + " " + std::to_string(code));
        if (on_menu_command) on_menu_command(window, code);
    }

private:
    platform::WindowHandle next_ = 0x100;
    std::map<platform::WindowHandle, Window> windows_;
    std::vector<platform::WindowHandle> top_level_;
};

}  // namespace testing_support
