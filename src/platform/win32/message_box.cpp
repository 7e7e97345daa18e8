// Error messages as message boxes.
#include <windows.h>

#include <string>

#include "platform/message_box.h"

namespace platform {

namespace {

void Show(std::string_view title, std::string_view text, UINT icon) {
    // Without an owner, so that a worker thread's box never touches the operator window; task
    // modal, so that the user-interface thread's windows wait for it.
    MessageBoxA(nullptr, std::string(text).c_str(), std::string(title).c_str(),
                MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace

void ShowErrorBox(std::string_view title, std::string_view text) {
    Show(title, text, MB_ICONERROR);
}

void ShowInformationBox(std::string_view title, std::string_view text) {
    Show(title, text, MB_ICONINFORMATION);
}

}  // namespace platform
