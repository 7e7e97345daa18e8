// POSIX has no windows of other programs: nothing is ever found, read or clicked.
#include "platform/windows.h"

namespace platform {
namespace {

class NoWindows final : public WindowSystem {
public:
    bool HasWindows() const override { return false; }
    WindowHandle FindTopLevel(std::string_view) override { return 0; }
    void EnumTopLevel(const Visit&) override {}
    void EnumDescendants(WindowHandle, const Visit&) override {}
    std::string ClassName(WindowHandle, std::size_t) override { return {}; }
    std::string Title(WindowHandle, std::size_t) override { return {}; }
    int ControlId(WindowHandle) override { return 0; }
    WindowHandle FirstChild(WindowHandle) override { return 0; }
    WindowHandle DialogItem(WindowHandle, int) override { return 0; }
    std::string DialogItemText(WindowHandle, int) override { return {}; }
    bool IsEnabled(WindowHandle) override { return false; }
    int ButtonCheckState(WindowHandle, int) override { return 0; }
    void ClickButton(WindowHandle, int) override {}
    void PostMenuCommand(WindowHandle, int) override {}
};

}  // namespace

std::unique_ptr<WindowSystem> MakeSystemWindows() {
    return std::make_unique<NoWindows>();
}

}  // namespace platform
